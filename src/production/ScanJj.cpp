/*
 * Runs a scanning session. Each entered code either chooses the current worker or is booked as a
 * ticket for that worker. edtScanEnter passes the text to Scan. A worker code sets psno_ and reads
 * the day total; a ticket code goes to ScanTicket, adds a row to the session dataset, and updates
 * day_ locally or reads it again. btnUndoClick undoes the last row through UndoScan. Every result
 * passes through signal, which colours the banner, plays a tone and emits scanned. psno_, day_ and
 * dayOf_ are shared state: readDayTotal resets them and Scan adds to them.
 */
#include "production/ScanJj.h"

#include "kit/FormKit.h"
#include "platform/AppError.h"
#include "platform/ClientDataSet.h"
#include "platform/DateText.h"
#include "platform/Numbers.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/ScanSound.h"
#include "services/Settings.h"
#include "services/Tickets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Scan fills a row by pairing this order with its values list, and the constructor sets column
// types by index into it. Reordering these names breaks both.
const QString kSessionColumns[] = {QStringLiteral("scantime"), QStringLiteral("code"),  QStringLiteral("psno"),
                                   QStringLiteral("psname"),   QStringLiteral("djno"),  QStringLiteral("bundle"),
                                   QStringLiteral("gxname"),   QStringLiteral("sl"),    QStringLiteral("price"),
                                   QStringLiteral("je"),       QStringLiteral("jjdjno")};

// Today's date in the form dayOf_ holds; it is compared with the date part of a record's stamp.
QString today() { return DateText(QDate::currentDate()); }

// The day of a stored record's stamp ("yyyy-MM-dd HH:mm:ss").
QString dayOf(const QString& stamp) { return stamp.left(10); }

} // namespace

// Builds the scan row, the worker and day labels, the signal banner and the session grid, top to
// bottom.
TfrmScanJj::TfrmScanJj(QWidget* owner) : TfrmInBase(owner)
{
    setObjectName(QStringLiteral("frmScanJj"));
    setWindowTitle(QStringLiteral("扫描计件"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(MakeTitlePanel(QStringLiteral("扫描计件"), this));

    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(MakeLabel(QStringLiteral("扫描工牌或菲票"), this));
    edtScan = MakeEdit(QStringLiteral("edtScan"), this, 40);
    QFont big = edtScan->font();
    big.setPointSize(16);
    edtScan->setFont(big);
    edtScan->setMinimumWidth(320);
    connect(edtScan, &QLineEdit::returnPressed, this, &TfrmScanJj::edtScanEnter);
    scanRow->addWidget(edtScan);
    btnUndo = MakeButton(QStringLiteral("btnUndo"), QStringLiteral("撤销"), this);
    connect(btnUndo, &QPushButton::clicked, this, &TfrmScanJj::btnUndoClick);
    scanRow->addWidget(btnUndo);
    chkSound = new QCheckBox(QStringLiteral("声音"), this);
    chkSound->setObjectName(QStringLiteral("chkSound"));
    // Starts from this workstation's stored setting; the sound is opened in FormShow.
    chkSound->setChecked(Workstation::ScanSounds());
    connect(chkSound, &QCheckBox::clicked, this, &TfrmScanJj::chkSoundClick);
    scanRow->addWidget(chkSound);
    scanRow->addStretch(1);
    sound_ = new ScanSound(this);
    column->addLayout(scanRow);

    auto* infoRow = new QHBoxLayout;
    lblWorker = MakeLabel(QStringLiteral("当前员工：--（请先扫描工牌）"), this, QStringLiteral("lblWorker"));
    lblWorker->setFont(big);
    lblDay = MakeLabel(QString(), this, QStringLiteral("lblDay"));
    lblDay->setFont(big);
    infoRow->addWidget(lblWorker);
    infoRow->addSpacing(30);
    infoRow->addWidget(lblDay);
    infoRow->addStretch(1);
    column->addLayout(infoRow);

    lblSignal = MakeLabel(QStringLiteral("等待扫描"), this, QStringLiteral("lblSignal"));
    QFont signalFont = big;
    signalFont.setPointSize(20);
    signalFont.setBold(true);
    lblSignal->setFont(signalFont);
    lblSignal->setAlignment(Qt::AlignCenter);
    lblSignal->setMinimumHeight(56);
    lblSignal->setAutoFillBackground(true);
    column->addWidget(lblSignal);

    // Owned by the form as a child object.
    cds = new ClientDataSet(this);
    ResultSet empty;
    for (const QString& c : kSessionColumns) {
        empty.columns << c;
        empty.types << QMetaType::fromType<QString>();
    }
    // Index 5 is bundle (int); 7, 8 and 9 are sl, price and je (double); all others are strings.
    for (int i : {5})
        empty.types[i] = QMetaType::fromType<int>();
    for (int i : {7, 8, 9})
        empty.types[i] = QMetaType::fromType<double>();
    // Loaded empty so the columns exist before the first appendRow.
    cds->load(empty);
    grid = new DBGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setDataSet(cds);
    grid->setColumns({
        {.field = QStringLiteral("scantime"), .title = QStringLiteral("扫描时间"), .width = 80, .footer = FooterKind::Count},
        {.field = QStringLiteral("code"), .title = QStringLiteral("菲票编码"), .width = 100},
        {.field = QStringLiteral("psno"), .title = QStringLiteral("员工编码"), .width = 80},
        {.field = QStringLiteral("psname"), .title = QStringLiteral("员工姓名"), .width = 80},
        {.field = QStringLiteral("djno"), .title = QStringLiteral("订单单据"), .width = 120},
        {.field = QStringLiteral("bundle"), .title = QStringLiteral("扎号"), .width = 50},
        {.field = QStringLiteral("gxname"), .title = QStringLiteral("工序名称"), .width = 110},
        {.field = QStringLiteral("sl"), .title = QStringLiteral("数量"), .width = 70, .footer = FooterKind::Sum},
        {.field = QStringLiteral("price"), .title = QStringLiteral("单价"), .width = 80, .format = QStringLiteral("0.00000")},
        {.field = QStringLiteral("je"), .title = QStringLiteral("金额"), .width = 80, .format = QStringLiteral("0.00"),
         .footer = FooterKind::Sum, .footerFormat = QStringLiteral("0.00")},
        {.field = QStringLiteral("jjdjno"), .title = QStringLiteral("计件单号"), .width = 130},
    });
    column->addWidget(grid, 1);
}

// The sound is opened only when tones are on, and focus goes to the scan box so the scanner's
// input lands there.
void TfrmScanJj::FormShow()
{
    if (chkSound->isChecked())
        sound_->open();
    edtScan->setFocus();
}

void TfrmScanJj::edtScanEnter()
{
    // The box is cleared before the scan runs, so it is empty for the next code even when this one
    // is refused. Blank input is ignored.
    const QString text = edtScan->text().trimmed();
    edtScan->clear();
    if (!text.isEmpty())
        Scan(text);
    edtScan->setFocus();
}

bool TfrmScanJj::Scan(const QString& text)
{
    try {
        // Anything that is not a ticket code is taken as a worker code. psno_ changes only after
        // FindScanWorker returns, so when it throws the previous worker stays current.
        if (!LooksLikeTicketCode(text)) {
            const ScanWorker worker = FindScanWorker(text);
            psno_ = worker.psno;
            psname_ = worker.psname;
            lblWorker->setText(QStringLiteral("当前员工：%1 %2（%3）").arg(worker.psno, worker.psname, worker.bmname));
            readDayTotal();
            signal(true, QStringLiteral("员工：") + worker.psname);
            return true;
        }
        const ScanResult r = ScanTicket(psno_, text, today());
        // The "djno" column gets the order document number r.record.dj_djno, and "jjdjno" gets the
        // piece-work record's djno.
        const QVariantList values{QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), r.code, psno_, psname_,
                                  r.record.dj_djno, r.bundle, r.gxname, r.record.sl, r.record.price, r.record.je,
                                  r.record.djno};
        QVariantMap fields;
        for (int i = 0; i < int(values.size()); ++i)
            fields.insert(kSessionColumns[i], values[i]);
        const int row = cds->appendRow(fields);
        // Moves the grid to the new scan.
        grid->setCurrentRow(row);
        // Counts locally only when the record falls on the day day_ counts. After a failed read
        // dayOf_ is empty, so this does not match and the total is read again. The amount is
        // rounded to two decimals after each addition.
        if (dayOf(r.record.djdate) == dayOf_) {
            ++day_.count;
            day_.je = RoundDecimals(day_.je + r.record.je, 2);
            showDayTotal();
        } else {
            readDayTotal();   // past midnight: a new day
        }
        signal(true, QStringLiteral("%1 第%2扎 %3 数量 %4").arg(r.code).arg(r.bundle).arg(r.gxname).arg(r.record.sl));
        return true;
    } catch (const std::exception& e) {
        signal(false, ErrorText(e));
        return false;
    }
}

void TfrmScanJj::btnUndoClick()
{
    // Only this session's scans can be undone, always the last one first.
    if (cds->rowCount() == 0) {
        ShowInfo(QStringLiteral("没有可撤销的扫描"));
        return;
    }
    const int row = cds->rowCount() - 1;
    const QString code = cds->value(row, QStringLiteral("code")).toString();
    const QString psno = cds->value(row, QStringLiteral("psno")).toString();
    if (!Confirm(QStringLiteral("撤销菲票 %1 的计件记录，确认吗？").arg(code)))
        return;
    try {
        // The stored record is undone first, and the row is removed only if that succeeds. On an
        // exception the row stays and the banner shows why.
        UndoScan(code);
        cds->deleteRow(row);
        // Read again rather than taken off: the record may have been changed since the scan. An
        // earlier worker's scan leaves the day shown, which is another's, as it is.
        if (psno == psno_)
            readDayTotal();
        signal(true, QStringLiteral("已撤销：") + code);
    } catch (const std::exception& e) {
        signal(false, ErrorText(e));
    }
    edtScan->setFocus();
}

// When opening the sound throws, the setting is not stored and the error goes to ShowError.
void TfrmScanJj::chkSoundClick(bool on)
{
    try {
        if (on)
            sound_->open();
        Workstation::SetScanSounds(on);
    } catch (const std::exception& e) {
        ShowError(e);
    }
    edtScan->setFocus();
}

void TfrmScanJj::signal(bool accepted, const QString& message)
{
    lblSignal->setText((accepted ? QStringLiteral("✔ ") : QStringLiteral("✘ ")) + message);
    // A style sheet polishes the label anew: set it only when the colour changes.
    if (signalShown_ != int(accepted)) {
        // The remembered colour changes only together with the style sheet.
        signalShown_ = int(accepted);
        lblSignal->setStyleSheet(accepted ? QStringLiteral("background: #2e7d32; color: white;")
                                          : QStringLiteral("background: #c62828; color: white;"));
    }
    if (chkSound->isChecked()) {
        sound_->play(accepted ? ScanTone::Accepted : ScanTone::Refused);
        // A desk without a sound output still has the system bell for a refusal.
        if (!accepted && !sound_->lastPlayed())
            QApplication::beep();
    }
    // Emitted for every banner: worker scans, ticket scans and undo results alike.
    emit scanned(accepted, message);
}

// Resets to today with zero totals before reading. With no worker chosen, the day label is blanked
// and nothing is read.
void TfrmScanJj::readDayTotal()
{
    dayOf_ = today();
    day_ = {};
    if (psno_.isEmpty()) {
        lblDay->clear();
        return;
    }
    try {
        day_ = GetScanDayTotal(psno_, dayOf_);
        showDayTotal();
    } catch (const std::exception& e) {
        dayOf_.clear();   // unknown: the next scan reads it again
        lblDay->setText(ErrorText(e));
    }
}

void TfrmScanJj::showDayTotal()
{
    // Shows the count and the amount with two decimals.
    lblDay->setText(QStringLiteral("今日：%1 笔，金额 %2").arg(day_.count).arg(day_.je, 0, 'f', 2));
}
