#pragma once

// Registers the wage forms: wage items, formulas and the monthly wage sheet.
void RegisterWagesForms();
