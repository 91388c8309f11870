/*
 * Reads the #include lines of the sources under src/ as plain text and fails with a list of those
 * that break their layer's rule. The rules come from files in the build folder, and the installed
 * Qt headers are searched on disk to learn which module a bare header name belongs to. One test
 * runs the matching over a made-up text with known breaches, the other over the real tree, so a
 * silent second test can be believed only while the first one passes.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

// The build gives each layer a view of the layers it may use, but Qt's targets put the root of Qt's
// headers on every include path; this check holds the rest of the rule: a layer includes only the
// layers it sees and the Qt modules it links, and no include climbs out of its folder.
namespace {

// A layer has to be listed in its own sees: "db/Value.h" included from db is looked up like any
// other folder.
struct LayerRule {
    QSet<QString> sees;      // folders under src/
    QSet<QString> qtModules; // "QtCore", "QtWidgets", ...
};

// Reads the rules the build wrote, one "<layer>.rule" per layer: "sees a b c" and "qt QtCore ...".
QMap<QString, LayerRule> readRules(const QString& folder)
{
    QMap<QString, LayerRule> rules;
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.rule")}, QDir::Files)) {
        QFile input(file.absoluteFilePath());
        // A rule file that cannot be opened is passed over; if its layer has a folder under src/,
        // the tree test then reports that folder as no layer.
        if (!input.open(QIODevice::ReadOnly))
            continue;
        LayerRule rule;
        for (const QString& line : QString::fromUtf8(input.readAll()).split(u'\n')) {
            QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            // Blank lines, such as the one after a final line break, give no words, and takeFirst
            // must not be called on an empty list.
            if (words.isEmpty())
                continue;
            const QString kind = words.takeFirst();
            // Any first word other than "sees" sends the rest of its line to the Qt modules.
            for (const QString& word : words)
                (kind == QLatin1String("sees") ? rule.sees : rule.qtModules).insert(word);
        }
        // The key is the file name without its last suffix, "db.rule" giving "db", and must equal
        // the folder's name under src/.
        rules.insert(file.completeBaseName(), rule);
    }
    return rules;
}

// The Qt modules whose folder holds a header of this name ("QWidget" -> QtWidgets).
QSet<QString> qtModulesHolding(const QString& header)
{
    // Kept between calls so each header name is searched on disk only once, including names found
    // nowhere. There is no lock, so calls must stay on one thread.
    static QMap<QString, QSet<QString>> known;
    if (const auto found = known.constFind(header); found != known.constEnd())
        return *found;
    QSet<QString> modules;
    const QDir root(QLibraryInfo::path(QLibraryInfo::HeadersPath));
    const qsizetype slash = header.indexOf(u'/');
    // "QtCore/QList" names its module itself: the part before the slash is taken without looking
    // at the disk.
    if (slash > 0) {
        modules.insert(header.left(slash));
    } else {
        for (const QString& module : root.entryList({QStringLiteral("Qt*")}, QDir::Dirs))
            if (QFileInfo::exists(root.filePath(module + u'/' + header)))
                modules.insert(module);
    }
    known.insert(header, modules);
    return modules;
}

// What a source text of `layer` includes against its rule, one finding per line.
QStringList findingsOf(const QString& layer, const LayerRule& rule, const QString& fileName, const QString& text)
{
    // Group 1 is the opening quote or bracket, group 2 the name. The # must come first on its
    // line, so an include behind // is not matched. \s also takes line breaks, so a match can
    // begin on a blank line above; trimmed() removes that from the finding.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"),
                                            QRegularExpression::MultilineOption);
    QStringList findings;
    for (auto match = include.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const QString name = found.captured(2);
        const QString where = fileName + QStringLiteral(": ") + found.captured(0).trimmed();
        if (found.captured(1) == QLatin1String("\"")) {
            // Tested before the folder, otherwise "../ui/DatasetGrid.h" would be reported as an
            // unseen layer called "..". A quoted name without any slash passes both tests.
            if (name.contains(QLatin1String("../")))
                findings << where + QStringLiteral(" (sobe de pasta)");
            else if (const QString folder = name.section(u'/', 0, 0); name.contains(u'/') && !rule.sees.contains(folder))
                findings << where + QStringLiteral(" (a camada %1 não vê %2)").arg(layer, folder);
            continue;
        }
        // Other libraries and standard headers, such as <vector>, are not held to the rule.
        if (!name.startsWith(u'Q'))
            continue;
        const QSet<QString> modules = qtModulesHolding(name);
        // A name found in no Qt module passes. When several modules hold the header, linking one
        // of them is enough.
        if (!modules.isEmpty() && !modules.intersects(rule.qtModules))
            findings << where + QStringLiteral(" (a camada %1 não usa %2)").arg(layer, QStringList(modules.values()).join(u','));
    }
    return findings;
}

TEST(LayerIncludes, TheCheckFindsEveryKindOfBreach)
{
    const LayerRule db{{QStringLiteral("db"), QStringLiteral("core")}, {QStringLiteral("QtCore")}};
    // Eleven includes, of which five are breaches. The expected findings keep the order of the
    // text, and <QPainter> keeps the spaces inside its directive but loses the leading ones.
    const QString text = QStringLiteral("#include \"db/Value.h\"\n"
                                        "#include \"core/Error.h\"\n"
                                        "#include \"ui/DatasetGrid.h\"\n"
                                        "#include \"../ui/DatasetGrid.h\"\n"
                                        "#include <QString>\n"
                                        "#include <QtCore/QList>\n"
                                        "#include <QWidget>\n"
                                        "#include <QtWidgets/QLabel>\n"
                                        "  #  include <QPainter>\n"
                                        "#include <vector>\n"
                                        "#include <libpq-fe.h>\n");
    const QStringList findings = findingsOf(QStringLiteral("db"), db, QStringLiteral("x.cpp"), text);
    EXPECT_EQ(findings, QStringList({
                            QStringLiteral("x.cpp: #include \"ui/DatasetGrid.h\" (a camada db não vê ui)"),
                            QStringLiteral("x.cpp: #include \"../ui/DatasetGrid.h\" (sobe de pasta)"),
                            QStringLiteral("x.cpp: #include <QWidget> (a camada db não usa QtWidgets)"),
                            QStringLiteral("x.cpp: #include <QtWidgets/QLabel> (a camada db não usa QtWidgets)"),
                            QStringLiteral("x.cpp: #  include <QPainter> (a camada db não usa QtGui)"),
                        }));
}

TEST(LayerIncludes, EveryLayerIncludesOnlyWhatItsRuleAllows)
{
    const QMap<QString, LayerRule> rules = readRules(QStringLiteral(NORVA_BINARY_DIR "/layers"));
    // Without this stop every folder would be reported as no layer, hiding the real cause.
    ASSERT_FALSE(rules.isEmpty()) << "the build wrote no layer rules";
    const QDir sources(QStringLiteral(NORVA_SOURCE_DIR "/src"));
    QStringList findings;
    for (const QString& layer : sources.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A folder with no rule is itself a finding, so a new layer cannot go unchecked.
        if (!rules.contains(layer)) {
            findings << QStringLiteral("src/%1 não é uma camada do build").arg(layer);
            continue;
        }
        QDirIterator files(sources.filePath(layer), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // A source that cannot be read fails the test at once instead of counting as one
            // without breaches.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            findings << findingsOf(layer, rules[layer], sources.relativeFilePath(file.fileName()),
                                   QString::fromUtf8(file.readAll()));
        }
    }
    // Findings are gathered over the whole tree first, so one run shows them all.
    EXPECT_TRUE(findings.isEmpty()) << findings.join(u'\n').toStdString();
}

} // namespace
