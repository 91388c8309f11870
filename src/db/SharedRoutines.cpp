/*
 * Each lookup or write here is a single statement on the caller's session, run by a Query that
 * lives only for the call. Values such as keys and company codes go in as binds, while table and
 * column names given by the caller, which cannot be bound, pass through checkedIdentifier first.
 * Rows of norva.clausula_in belong together by key: InsereClausulaIn adds one value,
 * ApagaClausulaIn removes the whole key, and KeyListsInUse does that removal when it is destroyed.
 */
#include "db/SharedRoutines.h"

#include "db/DatabaseError.h"
#include "db/Query.h"
#include "db/Session.h"
#include "core/Error.h"

#include <QRegularExpression>

int EmpresaAtual(db::Session& session)
{
    db::Query query(session, QStringLiteral("select pkg_norva.get_empresa() empresa from dual"));
    query.open();
    return int(query.value(0, QStringLiteral("EMPRESA")).toInt());
}

QString NomeEmpresa(db::Session& session, double company)
{
    if (company <= 0)
        return QStringLiteral("<Todas>");
    db::Query query(session, QStringLiteral("select razao_social nome from norva_fis.empresa where codigo_empresa = :empresa"));
    query.bind(QStringLiteral("empresa"), company);
    query.open();
    // An unknown company gives an empty text, not an error.
    return query.isEmpty() ? QString() : query.value(0, QStringLiteral("NOME")).toString().toUpper();
}

QString UsuarioAtual(db::Session& session)
{
    // The login, not the role the module's own connection takes on after connecting.
    db::Query query(session, QStringLiteral("select session_user \"USER\" from dual"));
    query.open();
    return query.value(0, 0).toString();
}

QDateTime DataHoraServidor(db::Session& session)
{
    // The clock now, also inside a long transaction; cut to the second, never rounded: half a second
    // before midnight is still today in file names.
    db::Query query(session,
                    QStringLiteral("SELECT DATE_TRUNC('second', CLOCK_TIMESTAMP()::timestamp) \"Data\" FROM DUAL"));
    query.open();
    return query.value(0, QStringLiteral("Data")).toDateTime();
}

// A plain name or one qualified once passes: "norva.config_norva" is returned, while "a.b.c", "1a"
// and an empty text throw. Trimming comes before the match because $ would also accept a trailing
// line break.
QString checkedIdentifier(const QString& name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    const QString trimmed = name.trimmed();
    if (!identifier.match(trimmed).hasMatch())
        throw norva::Error(QStringLiteral("Nome inválido: %1").arg(trimmed));
    return trimmed;
}

db::Value ConsultaCampo(db::Session& session, const QString& table, const QString& field, const QString& keyField,
                        const db::Value& keyValue, const QString& condition)
{
    // Table, field, key field and condition are fragments written by the calling code, never input.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :1")
                      .arg(checkedIdentifier(field), checkedIdentifier(table), checkedIdentifier(keyField));
    // The brackets keep an OR in the condition from escaping the key test: AND binds tighter, so
    // "k = :1 AND a = 1 OR b = 2" would also answer rows of other keys.
    if (!condition.isEmpty())
        sql += QStringLiteral("\nAND (%1)").arg(condition);
    sql += QStringLiteral("\nLIMIT 1");
    db::Query query(session, sql);
    query.bind(QStringLiteral("1"), keyValue.isNull() ? db::Value() : db::Value(keyValue.toString()));
    query.open();
    return query.isEmpty() ? db::Value() : query.value(0, 0);
}

db::Value ConfiguracaoGlobal(db::Session& session, const QString& column)
{
    db::Query query(session, QStringLiteral("SELECT %1 FROM norva.config_norva LIMIT 1").arg(checkedIdentifier(column)));
    query.open();
    return query.isEmpty() ? db::Value() : query.value(0, 0);
}

void ApagaClausulaIn(db::Session& session, int key)
{
    db::Query query(session, QStringLiteral("DELETE FROM norva.clausula_in WHERE chave = :Chave"));
    query.bind(QStringLiteral("Chave"), key);
    query.execute();
}

// The try surrounds the whole loop, so the first failure ends the clearing. An exception leaving a
// destructor would terminate the program.
KeyListsInUse::~KeyListsInUse()
{
    // A session that cannot clear its lists any more (a lost connection) leaves rows nobody sees.
    try {
        for (int key : m_keys)
            ApagaClausulaIn(m_session, key);
    } catch (...) {
    }
}

// The value's type picks the one column that is filled: a double 0.1 goes to NUMERO as "0.1", a
// QDateTime to DATA without its time of day, a string to CARACTER. Types not listed, such as
// qlonglong and bool, throw before anything is written.
void InsereClausulaIn(db::Session& session, int key, const QVariant& value)
{
    QString column;
    QString text;
    switch (value.typeId()) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Float: case QMetaType::Double: case QMetaType::UChar: case QMetaType::Char:
    case QMetaType::SChar:
        column = QStringLiteral("NUMERO");
        // The shortest text that reads back as the same number: 0.1, not 0.10000000000000001.
        text = db::numberText(value.toDouble());
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        column = QStringLiteral("DATA");
        text = value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        column = QStringLiteral("CARACTER");
        text = value.toString();
        break;
    default:
        throw norva::Error(QStringLiteral("Tipo de dado inválido!"));
    }
    db::Query query(session, QStringLiteral("INSERT INTO norva.clausula_in ( chave , %1 ) VALUES ( :CHAVE , :DADOS )").arg(column));
    query.bind(QStringLiteral("CHAVE"), key);
    query.bind(QStringLiteral("DADOS"), text);
    query.execute();
}

QString SubstituiTexto(const QString& text, const QString& find, const QString& replacement)
{
    // An empty search text would be found at the same index again and again, and the loop would
    // not end.
    if (find.isEmpty())
        return text;
    QString result;
    qsizetype from = 0;
    // Replacements are not searched again: turning "aa" into "a" in "aaa" gives "aa", as the
    // search resumes at index 2.
    while (true) {
        const qsizetype found = text.indexOf(find, from, Qt::CaseSensitive);
        if (found < 0)
            break;
        result += QStringView(text).mid(from, found - from);
        result += replacement;
        from = found + find.size();
    }
    result += QStringView(text).mid(from);
    return result;
}
