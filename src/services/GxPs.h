#pragma once

// The workers assigned to a process step, with their share factor (xs) and fixed unit price (xje).

#include "platform/ResultSet.h"

#include <QString>

// gxno, psno, xs, xje (NULL read as 0), psname, bmno, bmname, job; ordered by psno. Assigned
// workers whose employee or department row is missing are not listed.
ResultSet GetGxPsList(const QString& gxno);
// Assigns the employee with xs and xje unset. "对象不存在" when the step or the employee is unknown;
// "员工已存在", as the step form says it, when the pair exists.
void AddGxPs(const QString& gxno, const QString& psno);
// "对象不存在" when the pair does not exist.
void DeleteGxPs(const QString& gxno, const QString& psno);
// "分配系数不能为负数" or "固定单价不能为负数" for a value below zero.
void UpdateGxPs(const QString& gxno, const QString& psno, double xje, double xs);
