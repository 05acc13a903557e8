#pragma once

// A record kind's fields as grid row fields, declared once beside the records:
//
//     const RecordRows<TGzxm>& GzxmRows()
//     {
//         static const RecordRows<TGzxm> rows{{"xmcode", &TGzxm::xmcode}, {"xmname", &TGzxm::xmname}, ...};
//         return rows;
//     }
//
// The caller may rely on this:
// - fromRow reads every declared field the dataset has; a field the dataset lacks, and an empty
//   (NULL) value, leave the record's default (empty text, 0, false).
// - setRow and appendRow write every declared field the dataset has, plus the extra values
//   (list columns that are not part of the record, such as a name shown beside a code). The
//   dataset converts all values before storing any, so a failure (AppError) leaves the row as it was.

#include "platform/ClientDataSet.h"

#include <QString>
#include <QVariantMap>

#include <initializer_list>
#include <variant>
#include <vector>

template <typename Record>
class RecordRows {
public:
    using Member = std::variant<QString Record::*, int Record::*, double Record::*, bool Record::*>;
    struct Field {
        const char* name;
        Member member;
    };

    RecordRows(std::initializer_list<Field> fields) : fields_(fields) {}

    Record fromRow(const ClientDataSet& ds, int row) const
    {
        Record record;
        for (const Field& f : fields_) {
            const int column = ds.fieldIndex(QLatin1String(f.name));
            if (column < 0)
                continue;
            const QVariant v = ds.value(row, column);
            if (v.isNull())
                continue;
            std::visit([&](auto member) { assign(record.*member, v); }, f.member);
        }
        return record;
    }

    // Every declared field, by name (what a dataset row or a service takes).
    QVariantMap values(const Record& record) const
    {
        QVariantMap out;
        for (const Field& f : fields_)
            std::visit([&](auto member) { out.insert(QLatin1String(f.name), QVariant(record.*member)); }, f.member);
        return out;
    }

    void setRow(ClientDataSet& ds, int row, const Record& record, const QVariantMap& extra = {}) const
    {
        ds.editRow(row, rowValues(ds, record, extra));
    }

    // The new visible row, -1 when the dataset's filter hides it.
    int appendRow(ClientDataSet& ds, const Record& record, const QVariantMap& extra = {}) const
    {
        return ds.appendRow(rowValues(ds, record, extra));
    }

private:
    static void assign(QString& to, const QVariant& v) { to = v.toString(); }
    static void assign(int& to, const QVariant& v) { to = v.toInt(); }
    static void assign(double& to, const QVariant& v) { to = v.toDouble(); }
    static void assign(bool& to, const QVariant& v) { to = v.toInt() != 0 || v.toBool(); }

    QVariantMap rowValues(const ClientDataSet& ds, const Record& record, const QVariantMap& extra) const
    {
        QVariantMap out;
        for (const Field& f : fields_) {
            if (ds.fieldIndex(QLatin1String(f.name)) >= 0)
                std::visit([&](auto member) { out.insert(QLatin1String(f.name), QVariant(record.*member)); },
                           f.member);
        }
        for (auto it = extra.begin(); it != extra.end(); ++it)
            out.insert(it.key(), it.value());
        return out;
    }

    std::vector<Field> fields_;
};
