#pragma once

// Registers every form class of the program, once; later calls do nothing.
void RegisterAllForms();
