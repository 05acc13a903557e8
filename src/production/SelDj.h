#pragma once

#include "kit/LookupField.h"
#include "kit/PickerBase.h"

// "选择订单": the orders of every date and state, listed as soon as an order number or product
// code is typed. A caller may put a text into the search box before showing it.
class TfrmSelDj : public TfrmPickerBase {
    Q_OBJECT
public:
    explicit TfrmSelDj(QWidget* owner = nullptr);

    QString orderno() const;
    QString djno() const;
    QString spno() const;
    QString spname() const;
};

// An order field showing the order number: a typed number (or product code) is looked up among
// the orders, the button opens TfrmSelDj. The chosen row also carries djno, spno and spname.
LookupSource DjLookup();
// An order number typed as it is; the button opens TfrmSelDj to fill it (with spno and spname).
LookupSource DjTextLookup();
