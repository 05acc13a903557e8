#pragma once

#include "kit/ModalBase.h"
#include "platform/widgets/BarcodeCards.h"

#include <vector>

class ClientDataSet;
class QComboBox;

// Badges of the employees a list shows (left ones aside): name, department and the code as a
// Code 128 symbol that the scan form reads.
std::vector<BarcodeCard> BadgeCards(const ClientDataSet& persons);

// "打印工牌": the badges on A4 sheets or 80 mm labels, to the print preview or a PDF.
class TfrmBadgePrint : public TfrmModalBase {
    Q_OBJECT
public:
    TfrmBadgePrint(std::vector<BarcodeCard> cards, QWidget* owner = nullptr);

    void btnPreviewClick();
    void btnPdfClick();

private:
    CardPaper paper() const;

    std::vector<BarcodeCard> cards_;
    QComboBox* cboPaper = nullptr;
};
