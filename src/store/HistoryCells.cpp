#include "store/HistoryCells.h"

#include "platform/DateText.h"
#include "store/ChangeHistory.h"
#include "store/Session.h"

#include <QDateTime>
#include <QSysInfo>

namespace History {

namespace {

// Empty text, never NULL, as every history line stores it.
QString text(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

} // namespace

CellWriter::CellWriter(QString kind) : kind_(std::move(kind)) {}

void CellWriter::add(const QString& key, const QString& label, const QString& action, const QString& field,
                     const QString& oldValue, const QString& newValue)
{
    if (!Recording())
        return;
    if (!out_) {
        static const QString site = QSysInfo::machineHostName();
        out_ = std::make_unique<RowInserter>(
            QStringLiteral("xhistory"),
            QStringList{QStringLiteral("dt"), QStringLiteral("operno"), QStringLiteral("opername"), QStringLiteral("sitename"),
                        QStringLiteral("kind"), QStringLiteral("xkey"), QStringLiteral("label"), QStringLiteral("action"),
                        QStringLiteral("field"), QStringLiteral("oldval"), QStringLiteral("newval")});
        line_ = {DateTimeMsText(QDateTime::currentDateTime()), text(CurrentOperNo), text(CurrentOperName), text(site),
                 text(kind_), {}, {}, {}, {}, {}, {}};
    }
    line_[5] = text(key);
    line_[6] = text(label);
    line_[7] = text(action);
    line_[8] = text(field);
    line_[9] = text(oldValue);
    line_[10] = text(newValue);
    out_->add(line_);
    ++count_;
}

void CellWriter::finish()
{
    if (out_)
        out_->finish();
}

} // namespace History
