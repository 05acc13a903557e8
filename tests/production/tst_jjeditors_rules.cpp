// Bad piece-work entries of every kind, sent once straight to the save service and once through
// the kind's editor: both refuse in the same words and store nothing.
#include "JjFixtures.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include "platform/AppError.h"
#include "platform/Numbers.h"
#include "platform/widgets/DBGrid.h"
#include "production/JjdataMdy.h"
#include "services/JjShares.h"
#include "shell/Application.h"

#include <QDateEdit>
#include <QPushButton>

using namespace jj;

// Registers JjKind with Qt's meta-type system, so QTest can take it as a data column and QFETCH
// can read it back.
Q_DECLARE_METATYPE(JjKind)

class TestJjEntryRules : public QObject {
    Q_OBJECT
private slots:
    // Builds one row for each kind and each fault that applies to it. Each row carries the exact
    // refusal text and whether the editor path is tried as well.
    void refusedAlike_data();
    // Runs each row through the save service and then, where editorToo holds, through the editor.
    // It then checks that nothing was stored.
    void refusedAlike();
};

namespace {

// A fault of an entry: what it does to the record the service gets, and to the editor before "保存".
enum class Fault {
    NoEmployee,       // single: no employee; several: no worker listed
    NoProduct,
    NoStep,
    NoQuantity,
    NegativeQuantity,
    NegativePrice,
    PriceNotListed,   // "PRICE" "0" and another price
    SharesOverAmount,
    NegativeFactor,
    AmountNotComputed,   // service only: the editor computes the amount
    ShareNotByRule,      // service only
    WorkerNotOfStep,     // service only: without "MDYPS" the editor offers no other worker
};

// One entry kind as the tests see it: the tag used in row names, the editor kind, and whether
// several workers share one entry.
struct Kind {
    const char* name;
    JjKind kind;
    bool shared;
};

// There are seven kinds: four single-worker kinds and three shared ones. Time wage appears only as
// a single-worker kind.
const Kind kKinds[] = {{"按订单", JjKind::Order, false},  {"按产品", JjKind::Product, false},
                       {"按工序", JjKind::Step, false},   {"计时工资", JjKind::Time, false},
                       {"多人按订单", JjKind::Order, true}, {"多人按产品", JjKind::Product, true},
                       {"多人按工序", JjKind::Step, true}};

// Picks the editor class for a kind. Time wage always gets the single-worker editor, whatever
// `shared` says. A kind outside the switch yields an empty pointer.
std::unique_ptr<TfrmJjdataMdy> makeEditor(JjKind kind, bool shared)
{
    switch (kind) {
    case JjKind::Order: return shared ? std::unique_ptr<TfrmJjdataMdy>(new TfrmJjdataMdyDj2) : std::make_unique<TfrmJjdataMdyDj>();
    case JjKind::Product: return shared ? std::unique_ptr<TfrmJjdataMdy>(new TfrmJjdataMdySp2) : std::make_unique<TfrmJjdataMdySp>();
    case JjKind::Step: return shared ? std::unique_ptr<TfrmJjdataMdy>(new TfrmJjdataMdyGx2) : std::make_unique<TfrmJjdataMdyGx>();
    case JjKind::Time: return std::make_unique<TfrmJjdataMdyTm>();
    }
    return {};
}

// The workshop's record of 4 pieces of G01 (time wage: 4 hours of 张三), as the editor makes it.
TJjdata goodRecord(JjKind kind, bool shared, const QString& djno)
{
    // Only the fields the editor fills for this kind are set. Shared records get no psno or bmno,
    // because their workers travel in the change set. Only order and product records carry spno,
    // and time wage has no step. je is left for viaService to set.
    TJjdata r;
    r.jjtype = kind == JjKind::Order ? kJjtypeOrder : kind == JjKind::Product ? kJjtypeProduct
               : kind == JjKind::Step ? kJjtypeStep : kJjtypeTime;
    r.pstype = shared ? kPstypeShared : kPstypeSingle;
    r.djdate = QStringLiteral("2024-03-05");
    if (!shared) {
        r.psno = QStringLiteral("P001");
        r.bmno = QStringLiteral("01");
    }
    if (kind == JjKind::Order || kind == JjKind::Product)
        r.spno = QStringLiteral("SP01");
    if (kind != JjKind::Time)
        r.gxno = QStringLiteral("G01");
    if (kind == JjKind::Order) {
        r.orderno = QStringLiteral("A1");
        r.dj_djno = djno;
        r.dj_xno = QStringLiteral("00000001");
    }
    // With sl = 4, these prices give the amounts the refusal texts name. Step gives 0.5 × 4 =
    // 2.00, time wage gives 15 × 4 = 60.00, and the other kinds give 0.55 × 4 = 2.20.
    r.price = kind == JjKind::Step ? 0.5 : kind == JjKind::Time ? 15 : 0.55;
    r.sl = 4;
    return r;
}

// Builds one worker row for the change set: pid 0, department 01, factor xs, xje 0 and amount je.
QVariantMap shareRow(const QString& psno, double xs, const QVariant& je)
{
    return {{QStringLiteral("pid"), 0}, {QStringLiteral("psno"), psno}, {QStringLiteral("bmno"), QStringLiteral("01")},
            {QStringLiteral("xs"), xs}, {QStringLiteral("xje"), 0.0}, {QStringLiteral("je"), je}};
}

// Straight to the service: the good record with the fault, the step's workers A and B as the editor
// lists them.
QString viaService(JjKind kind, bool shared, Fault fault, const QString& djno)
{
    TJjdata r = goodRecord(kind, shared, djno);
    // The default factors 0.6 and 0.4 add up to 1. The faults below change one of them.
    double xsA = 0.6;
    double xsB = 0.4;
    switch (fault) {
    case Fault::NoEmployee: r.psno.clear(); break;
    case Fault::NoProduct: r.spno.clear(); break;
    case Fault::NoStep: r.gxno.clear(); break;
    case Fault::NoQuantity: r.sl = 0; break;
    case Fault::NegativeQuantity: r.sl = -4; break;
    case Fault::NegativePrice: r.price = -1; break;
    // Moves the price off the listed one, for example from 0.55 to 1.55.
    case Fault::PriceNotListed: r.price += 1; break;
    // Raises B's factor to 0.8, so the factors total 1.4, as the expected refusal states.
    case Fault::SharesOverAmount: xsB = 0.8; break;
    case Fault::NegativeFactor: xsA = -0.6; break;
    default: break;
    }
    // The amount is computed after the fault is applied, so it still equals price × quantity. For
    // example, NegativeQuantity on an order gives 0.55 × -4 = -2.20. Only AmountNotComputed breaks
    // that rule.
    r.je = RoundDecimals(r.price * r.sl, 2);
    if (fault == Fault::AmountNotComputed)
        r.je = 999;
    ChangeSet shares;
    // Only shared kinds send worker rows. NoEmployee sends none, which stands for "no worker
    // listed".
    if (shared && fault != Fault::NoEmployee) {
        // ShareAmounts returns one amount per worker entry, in the order given. je[0] is A's
        // amount and je[1] is B's.
        const std::vector<QVariant> je = ShareAmounts(r.je, r.sl, {{xsA, 0, 1.32, QStringLiteral("A")}, {xsB, 0, {}, QStringLiteral("B")}});
        // ShareNotByRule swaps A's amount for 0.01. The service must then name the amount A should
        // have: 1.32, or 1.20 for a step entry (2.00 × 0.6).
        shares.insert(shareRow(QStringLiteral("A"), xsA, fault == Fault::ShareNotByRule ? QVariant(0.01) : je[0]));
        shares.insert(shareRow(QStringLiteral("B"), xsB, je[1]));
        // Adds P002, with factor 0 and amount 0, beside the step's own workers. With MDYPS set to
        // 0 the service must refuse this.
        if (fault == Fault::WorkerNotOfStep)
            shares.insert(shareRow(QStringLiteral("P002"), 0, 0.0));
    }
    // The AppError text is returned for comparison with the expected message. "(stored)" marks a
    // save that went through, and it matches no expected message.
    try {
        SaveJjdata(kSaveAdd, r, shares);
    } catch (const AppError& e) {
        return e.text();
    }
    return QStringLiteral("(stored)");
}

// Through the editor, as the clerk enters it; the text of the message that stops the save.
QString viaEditor(JjKind kind, bool shared, Fault fault, ClientDataSet* list)
{
    // Records every message the editor shows, so the last one can be returned as the refusal.
    MessageRecorder messages;
    auto editor = makeEditor(kind, shared);
    // The editor is started in Add mode on the list that refusedAlike later checks is still empty.
    editor->Start(list, TEntryDialog::EditMode::Add);
    editor->show();
    TfrmJjdataMdy& e = *editor;
    field<QDateEdit>(e, "edtDt")->setDate(QDate(2024, 3, 5));
    // Single-worker kinds look up P001 unless the fault is a missing employee. Shared kinds take
    // their workers from gridGx instead.
    if (!shared && fault != Fault::NoEmployee)
        lookUp(e, "edtPsNo", QStringLiteral("P001"));
    if (kind == JjKind::Order)
        lookUp(e, "edtOrderNo", QStringLiteral("A1"));
    if (kind == JjKind::Product)
        lookUp(e, "edtSpNo", QStringLiteral("SP01"));
    if (kind != JjKind::Time)
        lookUp(e, "edtGxNo", QStringLiteral("G01"));
    type(e, "edtSl", QStringLiteral("4"));
    // workers is null for single-worker kinds. The faults that edit worker rows apply only to
    // shared kinds, so it is never null where it is used.
    ClientDataSet* workers = shared ? field<DBGrid>(e, "gridGx")->dataSet() : nullptr;
    // Clears a lookup the way a clerk would: focus the field and press Backspace.
    auto empty = [&](const char* name) {
        auto* box = field<LookupField>(e, name);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Backspace);
    };
    // Retypes the quantity after a factor edit, so the editor goes through its quantity change
    // again.
    auto retypeQuantity = [&] {
        type(e, "edtSl", QString());
        type(e, "edtSl", QStringLiteral("4"));
    };
    switch (fault) {
    case Fault::NoEmployee:
        // Removes every worker row from the shared editor. Single-worker kinds already skipped the
        // employee lookup above.
        while (workers && workers->rowCount() > 0)
            workers->deleteRow(0);
        break;
    // The workers stay when the product, order or step is cleared.
    case Fault::NoProduct: empty(kind == JjKind::Order ? "edtOrderNo" : "edtSpNo"); break;
    case Fault::NoStep: empty("edtGxNo"); break;
    case Fault::NoQuantity: type(e, "edtSl", QString()); break;
    // Typed past the fields' own filter, as a pasted or scripted text would come.
    case Fault::NegativeQuantity: type(e, "edtSl", QStringLiteral("-4")); break;
    case Fault::NegativePrice: type(e, "edtPrice", QStringLiteral("-1")); break;
    case Fault::PriceNotListed:
        // Adds 1 to whatever price the editor shows after the lookups, so the typed price differs
        // from the listed one.
        type(e, "edtPrice", QString::number(StrToFloatOrZero(shown(e, "edtPrice")) + 1));
        break;
    case Fault::SharesOverAmount:
        // Row 1 is worker B. Setting its factor to 0.8 mirrors the service case.
        workers->editRow(1, {{QStringLiteral("xs"), 0.8}});
        retypeQuantity();
        break;
    case Fault::NegativeFactor:
        // Row 0 is worker A.
        workers->editRow(0, {{QStringLiteral("xs"), -0.6}});
        retypeQuantity();
        break;
    default: break;
    }
    field<QPushButton>(e, "btnSave")->click();
    // "(no message)" matches no expected text, so a save that is not stopped fails the comparison.
    return messages.count() ? messages.last().text : QStringLiteral("(no message)");
}

} // namespace

// The fault is stored as an int column. Rows whose `applies` is false are never added, for example
// "no product" for step and time-wage kinds.
void TestJjEntryRules::refusedAlike_data()
{
    QTest::addColumn<JjKind>("kind");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("editorToo");
    for (const Kind& k : kKinds) {
        const bool product = k.kind == JjKind::Order || k.kind == JjKind::Product;
        // The listed price for the kind, which the PriceNotListed refusal quotes.
        const QString price = k.kind == JjKind::Step ? QStringLiteral("0.5")
                              : k.kind == JjKind::Time ? QStringLiteral("15") : QStringLiteral("0.55");
        struct Row {
            const char* name;
            Fault fault;
            QString message;
            // `applies` decides whether this fault is tried for this kind at all.
            bool applies;
            // `editorToo` is false for the three faults the editor cannot produce. Those are tried
            // through the service only.
            bool editorToo;
        };
        const Row rows[] = {
            {"no employee", Fault::NoEmployee, QStringLiteral("员工不能为空"), true, true},
            {"no product", Fault::NoProduct, QStringLiteral("产品不能为空"), product, true},
            {"no step", Fault::NoStep, QStringLiteral("工序不能为空"), k.kind != JjKind::Time, true},
            {"quantity 0", Fault::NoQuantity, QStringLiteral("数量不能为0"), true, true},
            {"quantity below 0", Fault::NegativeQuantity, QStringLiteral("数量不能为负数"), true, true},
            {"price below 0", Fault::NegativePrice, QStringLiteral("单价不能为负数"), true, true},
            {"price not the listed one", Fault::PriceNotListed, QStringLiteral("不允许修改单价，单价应为 ") + price, true, true},
            // Factors 0.6 and 0.8: the refusal names their total beside both amounts.
            {"shares over the amount", Fault::SharesOverAmount,
             k.kind == JjKind::Step ? QStringLiteral("分配金额不能超过计件金额（分配系数合计 1.4，分配金额合计 2.80，计件金额 2.00）")
                                    : QStringLiteral("分配金额不能超过计件金额（分配系数合计 1.4，分配金额合计 3.08，计件金额 2.20）"),
             k.shared, true},
            {"factor below 0", Fault::NegativeFactor, QStringLiteral("分配系数不能为负数"), k.shared, true},
            {"amount not price × quantity", Fault::AmountNotComputed,
             k.kind == JjKind::Time ? QStringLiteral("计件金额应为 60.00（单价×数量，保留两位小数），不是 999.00")
             : k.kind == JjKind::Step ? QStringLiteral("计件金额应为 2.00（单价×数量，保留两位小数），不是 999.00")
                                      : QStringLiteral("计件金额应为 2.20（单价×数量，保留两位小数），不是 999.00"),
             true, false},
            {"share not by the rule", Fault::ShareNotByRule,
             QStringLiteral("员工 A 的分配金额应为 ") + (k.kind == JjKind::Step ? QStringLiteral("1.20") : QStringLiteral("1.32")),
             k.shared, false},
            {"worker not of the step", Fault::WorkerNotOfStep,
             QStringLiteral("不允许调整人员：员工 P002 须按工序 G01 指定的人员、系数和单价分配"), k.shared, false},
        };
        // Each row is tagged "kind: fault", for example "多人按工序: factor below 0".
        for (const Row& row : rows)
            if (row.applies)
                QTest::addRow("%s: %s", k.name, row.name)
                    << k.kind << k.shared << int(row.fault) << row.message << row.editorToo;
    }
}

void TestJjEntryRules::refusedAlike()
{
    QFETCH(JjKind, kind);
    QFETCH(bool, shared);
    QFETCH(int, fault);
    QFETCH(QString, message);
    QFETCH(bool, editorToo);
    // Each row gets its own database. seedWorkshop returns the order document number that order
    // records refer to.
    TestDb db;
    const QString djno = seedWorkshop();
    // These parameters are set before the list opens and before either path runs, so the service
    // and the editor see the same settings.
    if (Fault(fault) == Fault::PriceNotListed)
        SetParam(QStringLiteral("PRICE"), QStringLiteral("0"));
    if (Fault(fault) == Fault::WorkerNotOfStep)
        SetParam(QStringLiteral("MDYPS"), QStringLiteral("0"));
    auto list = openList(shared ? kPstypeShared : kPstypeSingle);

    // The service is tried first, then the editor. Both must refuse with exactly the same text.
    QCOMPARE(viaService(kind, shared, Fault(fault), djno), message);
    if (editorToo)
        QCOMPARE(viaEditor(kind, shared, Fault(fault), list.get()), message);
    // After both attempts there is no stored record, no worker row and no row in the open list.
    QCOMPARE(records(), 0);
    QCOMPARE(scalar(QStringLiteral("select count(*) from jjdata_ps")).toInt(), 0);
    QCOMPARE(list->rowCount(), 0);
}

int main(int argc, char** argv)
{
    // The application is set up before QTest runs. argc and argv are passed on, so the usual QTest
    // command-line options still apply.
    TApplication app(argc, argv);
    app.setUp();
    TestJjEntryRules test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jjeditors_rules.moc"
