#pragma once

// A small workshop for the piece-work editors: two employees of one department (张三 with a time
// price of 15), three steps (G01 with workers A 0.6 and B 0.4), one product whose route has G01
// and G02, and one order of that product whose G01 line asks for 100.

#include "kit/EntryDialog.h"
#include "kit/LookupField.h"
#include "platform/ClientDataSet.h"
#include "platform/Database.h"
#include "services/Djdata.h"
#include "services/Jjdata.h"
#include "store/DBFun.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace jj {

inline void sql(const QString& statement) { Db::Exec(statement); }

inline QVariant scalar(const QString& statement)
{
    Query q(statement);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

inline int records() { return scalar(QStringLiteral("select count(*) from jjdata")).toInt(); }

// The order's document number; its G01 line is xno "00000001".
inline QString seedWorkshop()
{
    sql(QStringLiteral("insert into depart (bmno, bmname, pno, xlevel) values ('01', '缝纫车间', '', 1)"));
    sql(QStringLiteral("insert into person (psno, psname, hlpcode, bmno, tprice) values ('P001', '张三', 'zs', '01', 15),"
                       " ('P002', '李四', 'ls', '01', 12), ('A', '王五', 'ww', '01', 0), ('B', '赵六', 'zl', '01', 0)"));
    sql(QStringLiteral("insert into jjgxtype (typeno, typename, pno, xlevel) values ('01', '缝制', '', 1)"));
    sql(QStringLiteral("insert into jjgx (gxno, gxname, hlpcode, typeno, price, unit) values"
                       " ('G01', '上领', 'sl', '01', 0.5, '件'), ('G02', '锁边', 'sb', '01', 0.125, '件'),"
                       " ('G03', '钉扣', 'dk', '01', 0.3, '粒')"));
    sql(QStringLiteral("insert into jjgx_ps (gxno, psno, xs, xje) values ('G01', 'A', 0.6, 0), ('G01', 'B', 0.4, 0)"));
    sql(QStringLiteral("insert into goodstype (typeno, typename, pno, xlevel) values ('01', '成衣', '', 1)"));
    sql(QStringLiteral("insert into goods (spno, spname, hlpcode, typeno) values ('SP01', '衬衫', 'cs', '01')"));
    sql(QStringLiteral("insert into goods_gx (spno, gxno, sl, price, je, pxh) values ('SP01', 'G01', 1, 0.55, 0.55, 1),"
                       " ('SP01', 'G02', 1, 0.2, 0.2, 2)"));
    SetParam(QStringLiteral("FLEN"), QStringLiteral("8"));
    TDjdata order;
    order.djdate = QStringLiteral("2024-03-01");
    order.orderno = QStringLiteral("A1");
    order.buyername = QStringLiteral("华联");
    order.spno = QStringLiteral("SP01");
    order.spsl = 100;
    SaveDjdata(kSaveAdd, order);
    GenerateDjdataGx(order.pid);
    return order.djno;
}

// The list the editors update, as the piece-work list loads it.
inline std::unique_ptr<ClientDataSet> openList(const QString& pstype)
{
    auto list = std::make_unique<ClientDataSet>();
    TQryRep qry;
    qry.pstype = pstype;
    qry.djdate = QStringLiteral("2000-01-01");
    qry.djdate2 = QStringLiteral("2099-12-31 23:59:59");
    list->load(GetJjdataList(qry));
    return list;
}

template <typename T>
T* field(QWidget& form, const char* name)
{
    T* w = form.findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no field %s", name);
    return w;
}

inline void save(QWidget& form) { field<QPushButton>(form, "btnSave")->click(); }

// Types a code into a lookup and presses Enter, as the clerk does.
inline void lookUp(QWidget& form, const char* name, const QString& text)
{
    auto* edit = field<LookupField>(form, name);
    edit->setFocus();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

inline void type(QWidget& form, const char* name, const QString& text) { field<QLineEdit>(form, name)->setText(text); }
inline QString shown(QWidget& form, const char* name) { return field<QLineEdit>(form, name)->text(); }

// An editor of the list in the given mode, shown.
template <typename Editor>
std::unique_ptr<Editor> openEditor(ClientDataSet* list, TEntryDialog::EditMode mode = TEntryDialog::EditMode::Add,
                                   int row = -1)
{
    auto editor = std::make_unique<Editor>();
    editor->Start(list, mode, row);
    editor->show();
    return editor;
}

} // namespace jj
