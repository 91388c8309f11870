/*
 * Takes over the connection settings that the host leaves as table rows: they are read into memory
 * first and deleted afterwards, so a later call finds only rows written since. The other functions
 * touch no database and judge only the values passed in.
 */
#include "db/HostSession.h"

#include "db/Query.h"
#include "db/Session.h"

#include <QDateTime>

QStringList HostSession::consumeConnectionParameters(db::Session& session)
{
    db::Query read(session, QStringLiteral("select * from norva.norva_session where name like '*BDE*%' order by n_value"));
    read.open();
    QStringList lines;
    for (int row = 0; row < read.rowCount(); ++row) {
        QString name = read.value(row, QStringLiteral("NAME")).toString();
        name.remove(QStringLiteral("*BDE*"));
        lines << name + u'=' + read.value(row, QStringLiteral("C_VALUE")).toString();
    }
    read.close();
    db::Query consume(session, QStringLiteral("delete from norva.norva_session where name like '*BDE*%'"));
    consume.execute();
    return lines;
}

int HostSession::languageOf(const QStringList& parameters)
{
    for (const QString& line : parameters) {
        const qsizetype equals = line.indexOf(u'=');
        // The first LANGUAGE line decides: "language = 2" gives 2, while "LANGUAGE=7" or
        // "LANGUAGE=x" gives 1 without a look at later lines.
        if (equals > 0 && line.left(equals).trimmed().compare(QStringLiteral("LANGUAGE"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int language = line.mid(equals + 1).trimmed().toInt(&ok);
            return ok && language >= 1 && language <= 3 ? language : 1;
        }
    }
    return 1;
}

bool clocksAgree(const QDateTime& server, const QDateTime& workstation)
{
    constexpr qint64 threeHours = 3 * 60 * 60 * 1000;
    // Positive when the workstation is ahead; both limits are inclusive.
    const qint64 difference = server.msecsTo(workstation);
    return difference <= threeHours && difference >= -threeHours;
}
