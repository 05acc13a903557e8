// The include graph of src: every folder includes only the folders at or below its layer, and no
// two files of the core include each other, however long the way round. The link probes catch a
// call that reaches up; this catches a header that does, which links without complaint.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

// What each folder may include besides itself. The form folders may use each other's pickers.
const QHash<QString, QStringList>& allowedBelow()
{
    // The three core folders; kit, forms and app are built by adding to this list, so a folder
    // added here becomes allowed in every higher layer as well.
    static const QStringList core{QStringLiteral("platform"), QStringLiteral("store"), QStringLiteral("services")};
    static const QStringList kit = core + QStringList{QStringLiteral("platform/widgets"), QStringLiteral("kit")};
    // Every form folder, the shell included, gets the whole forms list, which is why one form
    // folder may include another's pickers.
    static const QStringList forms = kit + QStringList{QStringLiteral("shell"), QStringLiteral("admin"),
        QStringLiteral("masterdata"), QStringLiteral("production"), QStringLiteral("wages")};
    // Maps each folder to the folders it may include. Includes within the same folder are accepted
    // by the test before this map is consulted, so "app" naming itself changes nothing. A folder
    // absent from the map fails the test as a folder without a layer.
    static const QHash<QString, QStringList> rules{
        {QStringLiteral("platform"), {}},
        {QStringLiteral("platform/widgets"), {QStringLiteral("platform")}},
        {QStringLiteral("store"), {QStringLiteral("platform")}},
        {QStringLiteral("services"), {QStringLiteral("platform"), QStringLiteral("store")}},
        {QStringLiteral("kit"), kit},
        {QStringLiteral("shell"), kit},
        {QStringLiteral("admin"), forms},
        {QStringLiteral("masterdata"), forms},
        {QStringLiteral("production"), forms},
        {QStringLiteral("wages"), forms},
        {QStringLiteral("app"), forms + QStringList{QStringLiteral("app")}},
    };
    return rules;
}

// Everything before the last slash. For a path with no slash, lastIndexOf gives -1 and
// QString::left(-1) returns the whole string, so a file directly in src becomes its own "folder"
// and is reported as having no layer.
QString folderOf(const QString& path)   // "kit/ListForm.h" -> "kit", "platform/widgets/DBGrid.h" -> "platform/widgets"
{
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

// Strips the extension, so "store/Session.h" and "store/Session.cpp" both become "store/Session";
// a header included by its own source is not an edge.
QString moduleOf(const QString& path)   // a header and its source are one module
{
    return path.left(path.lastIndexOf(QLatin1Char('.')));
}

struct IncludeGraph {
    // Keys are paths relative to src, such as "kit/ListForm.h". Targets are written the same way.
    QHash<QString, QStringList> includes;   // file under src -> project files it includes
};

IncludeGraph readSources(const QString& src)
{
    // Only quoted includes at the start of a line match, with optional spaces around '#'.
    // Angle-bracket includes never match. MultilineOption lets ^ match at every line start. An
    // include inside a comment or an #if still counts.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    IncludeGraph graph;
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        // An unreadable file is left out of the graph entirely, not entered with no targets.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        QStringList targets;
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            // A target is kept only when it exists as a path relative to src. Qt and std headers
            // are dropped this way, and so is any include written relative to the including file's
            // own folder.
            if (QFile::exists(src + QLatin1Char('/') + target))
                targets << target;
        }
        graph.includes.insert(QDir(src).relativeFilePath(file), targets);
    }
    return graph;
}

// One cycle among the modules of the given folders, as "a -> b -> a", or empty.
QString findCycle(const IncludeGraph& graph, const QStringList& folders)
{
    // Module-to-module edges, kept only when both ends lie in the given folders. A QSet collapses
    // the same include made from both the .h and the .cpp.
    QHash<QString, QSet<QString>> edges;
    for (auto it = graph.includes.cbegin(); it != graph.includes.cend(); ++it) {
        if (!folders.contains(folderOf(it.key())))
            continue;
        for (const QString& target : it.value())
            if (folders.contains(folderOf(target)) && moduleOf(target) != moduleOf(it.key()))
                edges[moduleOf(it.key())].insert(moduleOf(target));
    }
    // A module missing from the hash reads as 0, not yet visited.
    QHash<QString, int> state;   // 1 on the path, 2 done
    QStringList path;
    // Depth-first search over the edges. Reaching a module that is still on the current path
    // closes a cycle.
    std::function<QString(const QString&)> visit = [&](const QString& node) -> QString {
        state[node] = 1;
        path << node;
        for (const QString& next : edges.value(node)) {
            if (state.value(next) == 1)
                return (path.mid(path.indexOf(next)) << next).join(QStringLiteral(" -> "));
            if (state.value(next) == 0) {
                const QString found = visit(next);
                if (!found.isEmpty())
                    return found;
            }
        }
        // Once all of a module's edges are explored, it leaves the path and is marked done, so it
        // is never searched again.
        path.removeLast();
        state[node] = 2;
        return {};
    };
    // A search starts from each module with outgoing edges that has not been reached yet. QHash
    // order is arbitrary, so which cycle is reported may vary between runs, but whether one is
    // found does not.
    for (auto it = edges.cbegin(); it != edges.cend(); ++it)
        if (state.value(it.key()) == 0)
            if (const QString found = visit(it.key()); !found.isEmpty())
                return found;
    return {};
}

QString sourceDir()
{
    // TQSL_SOURCE_DIR names the checkout root; when it is unset, the working directory is used.
    return qEnvironmentVariable("TQSL_SOURCE_DIR", QStringLiteral(".")) + QStringLiteral("/src");
}

}   // namespace

class TestIncludeDirections : public QObject {
    Q_OBJECT
private slots:
    void everyFolderIncludesOnlyItsLayerAndBelow()
    {
        const IncludeGraph graph = readSources(sourceDir());
        // Guards against a wrong source folder, which would give an empty graph and let both
        // checks pass with nothing checked.
        QVERIFY2(graph.includes.size() > 100, "the sources were not found");
        QStringList upward;
        for (auto it = graph.includes.cbegin(); it != graph.includes.cend(); ++it) {
            const QString from = folderOf(it.key());
            QVERIFY2(allowedBelow().contains(from), qPrintable(QStringLiteral("a folder without a layer: ") + from));
            for (const QString& target : it.value()) {
                const QString to = folderOf(target);
                // Every upward include is collected before failing, so a single run lists them
                // all.
                if (to != from && !allowedBelow().value(from).contains(to))
                    upward << it.key() + QStringLiteral(" includes ") + target;
            }
        }
        QVERIFY2(upward.isEmpty(), qPrintable(upward.join(QLatin1Char('\n'))));
    }

    void coreAndKitFilesNeverIncludeEachOtherRoundAbout()
    {
        const IncludeGraph graph = readSources(sourceDir());
        // Only store, services and kit are checked for cycles. The platform, widget and form
        // folders may still include each other in a ring.
        const QString cycle = findCycle(graph, {
            QStringLiteral("store"), QStringLiteral("services"), QStringLiteral("kit")});
        QVERIFY2(cycle.isEmpty(), qPrintable(cycle));
    }

    void aCycleIsFound()
    {
        IncludeGraph graph;
        // Rights and Operators include each other's headers. Log includes only its own header,
        // which is its own module and so adds no edge.
        graph.includes.insert(QStringLiteral("services/Rights.cpp"), {QStringLiteral("services/Operators.h")});
        graph.includes.insert(QStringLiteral("services/Operators.cpp"), {QStringLiteral("services/Rights.h")});
        graph.includes.insert(QStringLiteral("services/Log.cpp"), {QStringLiteral("services/Log.h")});
        // A two-module cycle prints as "x -> y -> x", which has exactly two arrows.
        QCOMPARE(findCycle(graph, {QStringLiteral("services")}).count(QStringLiteral("->")), 2);
        // Removing one direction of the pair leaves no cycle.
        graph.includes.remove(QStringLiteral("services/Operators.cpp"));
        QVERIFY(findCycle(graph, {QStringLiteral("services")}).isEmpty());
    }
};

// Runs under a QCoreApplication; no GUI is needed.
QTEST_GUILESS_MAIN(TestIncludeDirections)
#include "tst_includedirections.moc"
