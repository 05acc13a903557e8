#pragma once

// Process steps with their piece prices.

#include "platform/ResultSet.h"
#include "store/CatalogueRecords.h"

#include <QString>

#include <vector>

// The steps of category typeno and every category below it (code prefix; empty takes all), with
// the category name, the default worker's name and the state text: gxno, gxname, hlpcode, typeno,
// price, unit, mm, psno, state (NULL read as 0), typename, psname, state_desc ("停用" or "正常").
// state -1 lists all, 0 or 1 those with that state. Steps whose category row is missing are not
// listed. Ordered by gxno.
ResultSet GetGxList(const QString& typeno, int state);
// Texts trimmed, then refused as the step dialog refuses them (GxProblem, CodeProblem in
// CatalogueRules.h), inside the write; the state stays NULL (in use). Worker assignments left by a
// deleted step of the same code come back with it.
void AddGx(const TGx& gx);
// Finds the step by the old code gxno2 (gxno when gxno2 is empty) and writes gxno, gxname,
// hlpcode, typeno, price, unit (from xunit), mm and psno. A new code is refused while the step is in
// use; otherwise its worker assignments (jjgx_ps) move to it in the same transaction.
void UpdateGx(const TGx& gx);
// Refused while the step is in use ("工序正在使用，不能删除"). Its worker assignments stay in place.
void DeleteGx(const QString& gxno);
// 0 in use, 1 stopped.
void SetGxState(const QString& gxno, int state);
// Adds the steps whose code is not yet taken (gxno, gxname, unit, hlpcode, typeno, price, mm), all
// in one transaction; returns how many were added. Each row is trimmed and checked as the dialog
// checks it ("第n行…"). A failure adds none.
int ImportGx(const std::vector<TGx>& rows);
