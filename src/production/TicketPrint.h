#pragma once

#include "kit/ModalBase.h"
#include "platform/widgets/BarcodeCards.h"
#include "services/Tickets.h"

#include <vector>

class ClientDataSet;
class DBGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The stubs as cards: order number and product, bundle and its pieces, step and quantity.
std::vector<BarcodeCard> TicketCards(const std::vector<TicketStub>& stubs);

// "打印菲票": cuts what is left of an order into bundles of the size typed, lists its bundles, and
// prints their stubs (all, or the chosen bundle) on A4 sheets or 80 mm labels, to the preview or a
// PDF; a reprint prints the same codes. "作废" voids the chosen bundle's open stubs.
class TfrmTicketPrint : public TfrmModalBase {
    Q_OBJECT
public:
    TfrmTicketPrint(int djpid, const QString& orderText, QWidget* owner = nullptr);

    void btnCutClick();
    void btnPreviewClick();
    void btnPdfClick();
    void btnVoidClick();

    CardPaper Paper() const;

private:
    void reload();
    QList<int> chosenBundles() const;

    int djpid_;
    QLineEdit* edtBundle = nullptr;
    QComboBox* cboPaper = nullptr;
    QComboBox* cboWhich = nullptr;
    ClientDataSet* cds = nullptr;
    DBGrid* grid = nullptr;
};
