#pragma once

// Whether a catalogue code is referenced by the records that name it: a code in use may not be
// deleted or renamed.

#include <QString>

// Referenced by a piece-work record, a wage share of a shared record or a month's wage sheet.
bool PersonInUse(const QString& psno);
// Referenced by a piece-work record or an order.
bool GoodsInUse(const QString& spno);
// Referenced by a piece-work record, an order line or a route. Worker assignments do not count.
bool GxInUse(const QString& gxno);
