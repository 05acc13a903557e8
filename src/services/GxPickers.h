#pragma once

// The step pickers of piece-work entry. They list only steps in use (state NULL or 0), and the
// text matches literally anywhere in the step's code, name or mnemonic code; empty matches all.

#include "platform/ResultSet.h"

#include <QString>

// gxno, gxname, hlpcode, typeno, price, unit, mm, psno, state, typename, psname; ordered by gxno.
ResultSet SearchGx(const QString& text);
// The steps of one product's route: spno, gxno, sl, price, je, pxh, gxname, hlpcode, unit, mm,
// typename; ordered by pxh, gxno.
ResultSet SearchGoodsGx(const QString& spno, const QString& text);
// The lines of the order djno with the quantity done so far (oksl: the sum of the piece-work
// records that name the line, reviewed or not) and the quantity left (notsl = sl - oksl, NULL read
// as 0): pid, xh, xid, xno, gxno, sl, price, je, pxh, gxname, hlpcode, unit, mm, typename, oksl,
// notsl; ordered by pxh, gxno. Empty for an unknown order.
ResultSet SearchDjdataGx(const QString& djno, const QString& text);
