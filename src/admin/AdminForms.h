#pragma once

// Registers the administration forms: operators, password change, rights and the operation log.
void RegisterAdminForms();
