#include "services/CatalogueUse.h"

#include "platform/Database.h"

#include <initializer_list>

namespace {

bool referenced(const char* column, std::initializer_list<const char*> tables, const QString& code)
{
    for (const char* table : tables) {
        Query q(QStringLiteral("select 1 from %1 where %2 = :code limit 1")
                    .arg(QLatin1String(table), QLatin1String(column)));
        q.bind(QStringLiteral(":code"), code).exec();
        if (q.next())
            return true;
    }
    return false;
}

}   // namespace

bool PersonInUse(const QString& psno) { return referenced("psno", {"jjdata", "jjdata_ps", "gzdata"}, psno); }

bool GoodsInUse(const QString& spno) { return referenced("spno", {"jjdata", "djdata"}, spno); }

bool GxInUse(const QString& gxno) { return referenced("gxno", {"jjdata", "djdata_gx", "goods_gx"}, gxno); }
