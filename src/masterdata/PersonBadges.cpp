/*
 * Builds badge cards from an employee dataset and shows them in a modal dialog that sends them to
 * a print preview or a PDF file. BadgeCards turns each row whose state is not 1 into a card.
 * TfrmBadgePrint keeps those cards for its lifetime. Both buttons read the paper choice once and
 * pass that same value to CardPageLayout for the page setup and to PrintCards for drawing. The
 * printing runs inside Guard.
 */
#include "masterdata/PersonBadges.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/ClientDataSet.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/PrintOutput.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

std::vector<BarcodeCard> BadgeCards(const ClientDataSet& persons)
{
    std::vector<BarcodeCard> cards;
    for (int row = 0; row < persons.rowCount(); ++row) {
        // Rows with state 1 are skipped, so people who have left get no badge. The entry form's
        // state combo stores 1 for "离职" and 0 for "在职".
        if (persons.value(row, QStringLiteral("state")).toInt() == 1)
            continue;
        // Each card has the name, then two labelled lines (department and employee code), then
        // psno on its own as the last field. The code therefore appears twice: once as text after
        // "工号：" and once bare.
        cards.push_back({persons.value(row, QStringLiteral("psname")).toString(),
                         {QStringLiteral("部门：") + persons.value(row, QStringLiteral("bmname")).toString(),
                          QStringLiteral("工号：") + persons.value(row, QStringLiteral("psno")).toString()},
                         persons.value(row, QStringLiteral("psno")).toString()});
    }
    return cards;
}

TfrmBadgePrint::TfrmBadgePrint(std::vector<BarcodeCard> cards, QWidget* owner)
    : TfrmModalBase(owner), cards_(std::move(cards))
{
    setObjectName(QStringLiteral("frmBadgePrint"));
    setWindowTitle(QStringLiteral("打印工牌"));
    auto* column = new QVBoxLayout(this);
    // The count is taken after filtering. For example, 10 rows of which 2 have state 1 give "共 8
    // 名在职员工".
    column->addWidget(MakeLabel(QStringLiteral("共 %1 名在职员工").arg(cards_.size()), this, QStringLiteral("lblCount")));
    auto* row = new QHBoxLayout;
    cboPaper = new QComboBox(this);
    cboPaper->setObjectName(QStringLiteral("cboPaper"));
    // Each item's data holds the CardPaper value as an int, and paper() casts it back. The visible
    // order of the items does not matter, but every item's data must be a valid CardPaper. The A4
    // text shows how many cards fit on a sheet, kCardColumns × kCardRows.
    cboPaper->addItem(QStringLiteral("A4纸（每页%1张）").arg(kCardColumns * kCardRows), int(CardPaper::A4Sheet));
    cboPaper->addItem(QStringLiteral("80mm标签"), int(CardPaper::Label80));
    row->addWidget(MakeLabel(QStringLiteral("纸张"), this));
    row->addWidget(cboPaper);
    auto* btnPreview = MakeButton(QStringLiteral("btnPreview"), QStringLiteral("预览打印"), this);
    auto* btnPdf = MakeButton(QStringLiteral("btnPdf"), QStringLiteral("导出PDF"), this);
    auto* btnClose = MakeButton(QStringLiteral("btnClose"), QStringLiteral("关闭(&C)"), this);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmBadgePrint::btnPreviewClick);
    connect(btnPdf, &QPushButton::clicked, this, &TfrmBadgePrint::btnPdfClick);
    // Close rejects the dialog. There is nothing to save, so rejecting and accepting would behave
    // the same.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {btnPreview, btnPdf, btnClose})
        row->addWidget(b);
    column->addLayout(row);
}

void TfrmBadgePrint::btnPreviewClick()
{
    // With no cards the preview is not opened, so the user is never shown an empty preview.
    if (cards_.empty()) {
        ShowInfo(QStringLiteral("没有可打印的工牌"));
        return;
    }
    // The paper is read once, so the page layout and the card drawing cannot disagree even if the
    // combo changes while the preview is open.
    const CardPaper p = paper();
    // Guard's result is not used here. The preview itself is the feedback.
    Guard([&] { ShowPrintPreview(CardPageLayout(p), this, [&](QPrinter* printer) { PrintCards(printer, cards_, p); }); });
}

void TfrmBadgePrint::btnPdfClick()
{
    if (cards_.empty()) {
        ShowInfo(QStringLiteral("没有可打印的工牌"));
        return;
    }
    // The dialog starts in the home folder and suggests "工牌.pdf".
    const QString path = AskSaveFileName(QStringLiteral("导出PDF"), QDir::homePath(), QStringLiteral("PDF 文件 (*.pdf)"),
                                         nullptr, QStringLiteral("工牌.pdf"));
    // A cancelled dialog returns an empty path, and nothing is written.
    if (path.isEmpty())
        return;
    const CardPaper p = paper();
    // "导出完成" appears only when Guard returns true. Otherwise the user sees no completion message.
    if (Guard([&] { WritePrintPdf(path, CardPageLayout(p), [&](QPrinter* printer) { PrintCards(printer, cards_, p); }); }))
        ShowInfo(QStringLiteral("导出完成"));
}

CardPaper TfrmBadgePrint::paper() const { return CardPaper(cboPaper->currentData().toInt()); }
