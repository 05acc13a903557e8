#pragma once

// Employees.

#include "platform/ResultSet.h"
#include "store/CatalogueRecords.h"

#include <QString>

#include <vector>

// The employees of the department bmno and every department below it (a code-prefix match; an
// empty bmno takes all), joined to their department for bmname; employees whose department row is
// missing are not listed. state -1 lists all, 0 or 1 those with that state (NULL read as 0).
// Columns: psno, psname, hlpcode, bmno, tprice, job, sex, age, birthday, degree, sfz, addr, phone,
// mm, state, bmname; ordered by psno.
ResultSet GetPersonList(const QString& bmno, int state);
// Employees whose code, name or mnemonic code contains text literally; those without a
// department row too (empty bmname). Same columns and state filter.
ResultSet SearchPerson(const QString& text, int state);
// Texts trimmed, then refused as the employee dialog refuses them (PersonProblem, CodeProblem in
// CatalogueRules.h), all inside the write. An empty birthday is stored as NULL.
void AddPerson(const TPerson& person);
// Finds the employee by the old code psno2 (psno when psno2 is empty) and writes every column,
// psno included, after the same checks; a new code is refused while the employee is in use; otherwise the step
// assignments (jjgx_ps) and default-worker references (jjgx.psno) move to it in the same
// transaction.
void UpdatePerson(const TPerson& person);
// Refused while the employee is in use ("员工正在使用，不能删除"). Step assignments and
// default-worker references stay.
void DeletePerson(const QString& psno);
// Adds the employees whose code is not yet taken (psno, psname, hlpcode, bmno, sex, age, job), all
// in one transaction; returns how many were added. Each row is trimmed and checked as the dialog
// checks it, a failing row refusing the list ("第n行姓名不能为空"). A failure adds none.
int ImportPersons(const std::vector<TPerson>& rows);
