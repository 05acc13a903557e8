#include "store/OperationLog.h"

#include "platform/Database.h"
#include "platform/DateText.h"
#include "store/ChangeNotifier.h"
#include "store/Session.h"

void WriteLog(const QString& mm)
{
    Query q(QStringLiteral("insert into xlogs (dt, operno, opername, mm) values (:dt, :operno, :opername, :mm)"));
    q.bind(QStringLiteral(":dt"), DateTimeMsText(QDateTime::currentDateTime()))
        .bind(QStringLiteral(":operno"), CurrentOperNo)
        .bind(QStringLiteral(":opername"), CurrentOperName)
        .bind(QStringLiteral(":mm"), mm)
        .exec();
    AnnounceChange(RecordKind::Log);
}
