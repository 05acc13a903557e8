/*
 * Runs the print dialog for the one order in djpid_: it cuts bundles through CutBundles, lists the
 * order's bundles with stub counts by state in a grid that is reloaded after each change, and
 * turns the stubs of all bundles or the current one into barcode cards for a preview or a PDF.
 * Paper and chosenBundles read the two combo boxes at the moment of printing, and TicketCards maps
 * each TicketStub to one card carrying its code. Every service call runs inside Guard.
 */
#include "production/TicketPrint.h"

#include "kit/FormKit.h"
#include "kit/Guard.h"
#include "platform/ClientDataSet.h"
#include "platform/Numbers.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/PrintOutput.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QVBoxLayout>

namespace {

// Rounds with RoundDecimals(x, 4), then prints in 'g' form with 12 significant digits, which drops
// trailing zeros: 10.0 prints as 10 and 2.5 as 2.5.
QString number(double x) { return QString::number(RoundDecimals(x, 4), 'g', 12); }

} // namespace

// One card per stub in the stubs' order: a heading of order number and product, two lines, and the
// stub's code last. For bundle 3, bsl 10 and djno D1 the first line reads "第3扎  10件  D1".
std::vector<BarcodeCard> TicketCards(const std::vector<TicketStub>& stubs)
{
    std::vector<BarcodeCard> cards;
    cards.reserve(stubs.size());
    for (const TicketStub& s : stubs)
        cards.push_back({QStringLiteral("%1  %2").arg(s.orderno, s.spname),
                         {QStringLiteral("第%1扎  %2件  %3").arg(s.bundle).arg(number(s.bsl), s.djno),
                          QStringLiteral("%1  数量 %2").arg(s.gxname, number(s.sl))},
                         s.code});
    return cards;
}

TfrmTicketPrint::TfrmTicketPrint(int djpid, const QString& orderText, QWidget* owner)
    : TfrmModalBase(owner), djpid_(djpid)
{
    setObjectName(QStringLiteral("frmTicketPrint"));
    setWindowTitle(QStringLiteral("打印菲票"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(MakeLabel(QStringLiteral("当前订单：") + orderText, this, QStringLiteral("lblOrder")));

    auto* cut = new QHBoxLayout;
    edtBundle = MakeDecimalEdit(QStringLiteral("edtBundle"), this, 4);
    edtBundle->setText(QStringLiteral("10"));
    cut->addWidget(MakeLabel(QStringLiteral("每扎数量"), this));
    cut->addWidget(edtBundle);
    auto* btnCut = MakeButton(QStringLiteral("btnCut"), QStringLiteral("分扎"), this);
    connect(btnCut, &QPushButton::clicked, this, &TfrmTicketPrint::btnCutClick);
    cut->addWidget(btnCut);
    cut->addWidget(MakeLabel(QStringLiteral("（订单未分扎的数量按每扎数量分扎，最后一扎为余数）"), this));
    cut->addStretch(1);
    column->addLayout(cut);

    cds = new ClientDataSet(this);
    grid = new DBGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(cds);
    grid->setColumns({
        {.field = QStringLiteral("bundle"), .title = QStringLiteral("扎号"), .width = 60,
         .footer = FooterKind::Text, .footerText = QStringLiteral("合计：")},
        {.field = QStringLiteral("bsl"), .title = QStringLiteral("每扎数量"), .width = 80, .footer = FooterKind::Sum},
        {.field = QStringLiteral("stubs"), .title = QStringLiteral("菲票数"), .width = 70, .footer = FooterKind::Sum},
        {.field = QStringLiteral("opencount"), .title = QStringLiteral("未使用"), .width = 70, .footer = FooterKind::Sum},
        {.field = QStringLiteral("usedcount"), .title = QStringLiteral("已使用"), .width = 70, .footer = FooterKind::Sum},
        {.field = QStringLiteral("voidcount"), .title = QStringLiteral("已作废"), .width = 70, .footer = FooterKind::Sum},
    });
    column->addWidget(grid, 1);

    auto* print = new QHBoxLayout;
    cboWhich = new QComboBox(this);
    cboWhich->setObjectName(QStringLiteral("cboWhich"));
    cboWhich->addItems({QStringLiteral("全部扎"), QStringLiteral("当前扎")});
    cboPaper = new QComboBox(this);
    cboPaper->setObjectName(QStringLiteral("cboPaper"));
    // The A4 label shows kCardColumns times kCardRows cards per page; each item's data is the
    // CardPaper value as an int, which Paper casts back.
    cboPaper->addItem(QStringLiteral("A4纸（每页%1张）").arg(kCardColumns * kCardRows), int(CardPaper::A4Sheet));
    cboPaper->addItem(QStringLiteral("80mm标签"), int(CardPaper::Label80));
    print->addWidget(MakeLabel(QStringLiteral("打印"), this));
    print->addWidget(cboWhich);
    print->addWidget(MakeLabel(QStringLiteral("纸张"), this));
    print->addWidget(cboPaper);
    print->addStretch(1);
    auto* btnPreview = MakeButton(QStringLiteral("btnPreview"), QStringLiteral("预览打印"), this);
    auto* btnPdf = MakeButton(QStringLiteral("btnPdf"), QStringLiteral("导出PDF"), this);
    auto* btnVoid = MakeButton(QStringLiteral("btnVoid"), QStringLiteral("作废"), this);
    auto* btnClose = MakeButton(QStringLiteral("btnClose"), QStringLiteral("关闭(&C)"), this);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmTicketPrint::btnPreviewClick);
    connect(btnPdf, &QPushButton::clicked, this, &TfrmTicketPrint::btnPdfClick);
    connect(btnVoid, &QPushButton::clicked, this, &TfrmTicketPrint::btnVoidClick);
    // Close rejects the dialog.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* b : {btnPreview, btnPdf, btnVoid, btnClose})
        print->addWidget(b);
    column->addLayout(print);
    resize(720, 460);
    // The bundle list is loaded at once, so an order already cut shows its bundles on opening.
    reload();
}

void TfrmTicketPrint::btnCutClick()
{
    const double size = edtBundle->text().toDouble();
    Guard([&] {
        // made holds one entry per bundle created, and its size is the count reported.
        const QList<int> made = CutBundles(djpid_, size);
        reload();
        ShowInfo(QStringLiteral("已分%1扎").arg(made.size()));
    });
}

void TfrmTicketPrint::btnPreviewClick()
{
    Guard([&] {
        const std::vector<BarcodeCard> cards = TicketCards(GetTicketStubs(djpid_, chosenBundles()));
        // An empty result, for instance 当前扎 with no row selected, ends with a message instead of
        // an empty preview.
        if (cards.empty()) {
            ShowInfo(QStringLiteral("没有可打印的菲票"));
            return;
        }
        const CardPaper paper = Paper();
        ShowPrintPreview(CardPageLayout(paper), this, [&](QPrinter* p) { PrintCards(p, cards, paper); });
    });
}

void TfrmTicketPrint::btnPdfClick()
{
    Guard([&] {
        const std::vector<BarcodeCard> cards = TicketCards(GetTicketStubs(djpid_, chosenBundles()));
        if (cards.empty()) {
            ShowInfo(QStringLiteral("没有可打印的菲票"));
            return;
        }
        // Suggests 菲票.pdf in the home folder; an empty path ends the export with nothing written.
        const QString path = AskSaveFileName(QStringLiteral("导出PDF"), QDir::homePath(), QStringLiteral("PDF 文件 (*.pdf)"),
                                             nullptr, QStringLiteral("菲票.pdf"));
        if (path.isEmpty())
            return;
        const CardPaper paper = Paper();
        WritePrintPdf(path, CardPageLayout(paper), [&](QPrinter* p) { PrintCards(p, cards, paper); });
        ShowInfo(QStringLiteral("导出完成"));
    });
}

void TfrmTicketPrint::btnVoidClick()
{
    const int row = grid->currentRow();
    if (row < 0) {
        ShowInfo(QStringLiteral("请选择扎"));
        return;
    }
    // The bundle number is read before the reload replaces the rows cds holds.
    const int bundle = cds->value(row, QStringLiteral("bundle")).toInt();
    if (!Confirm(QStringLiteral("作废第%1扎未使用的菲票，确认吗？").arg(bundle)))
        return;
    Guard([&] {
        VoidBundle(djpid_, bundle);
        reload();
        grid->setCurrentRow(row);   // the same bundle, now void
    });
}

// Casts back the int stored with each paper item.
CardPaper TfrmTicketPrint::Paper() const { return CardPaper(cboPaper->currentData().toInt()); }

void TfrmTicketPrint::reload()
{
    // Replaces the grid's rows with this order's bundle summary.
    Guard([&] { cds->load(GetTicketBundles(djpid_)); });
}

QList<int> TfrmTicketPrint::chosenBundles() const
{
    // Index 0 is 全部扎, given as an empty list, which stands for every bundle.
    if (cboWhich->currentIndex() == 0)
        return {};
    if (grid->currentRow() < 0)
        return {-1};   // no bundle chosen: nothing
    // Otherwise the single bundle of the current row.
    return {cds->value(grid->currentRow(), QStringLiteral("bundle")).toInt()};
}
