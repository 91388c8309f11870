#pragma once

#include "db/Sequences.h"
#include "db/Value.h"

#include <QDateTime>
#include <QList>
#include <initializer_list>
#include <QString>

namespace db {
class Session;
}

// Small questions every window asks the host database, each one statement on a short-lived query.
int EmpresaAtual(db::Session& session);
QString NomeEmpresa(db::Session& session, double company);
QString UsuarioAtual(db::Session& session);
QDateTime DataHoraServidor(db::Session& session);
db::Value ConsultaCampo(db::Session& session, const QString& table, const QString& field, const QString& keyField,
                        const db::Value& keyValue, const QString& condition = {});
db::Value ConfiguracaoGlobal(db::Session& session, const QString& column);

// Key lists of NORVA.CLAUSULA_IN.
void ApagaClausulaIn(db::Session& session, int key);
void InsereClausulaIn(db::Session& session, int key, const QVariant& value);

// Clears key lists when the work that fills them ends, however it ends, so that no rows outlive it.
class KeyListsInUse {
public:
    KeyListsInUse(db::Session& session, std::initializer_list<int> keys) : m_session(session), m_keys(keys) {}
    ~KeyListsInUse();
    KeyListsInUse(const KeyListsInUse&) = delete;
    KeyListsInUse& operator=(const KeyListsInUse&) = delete;

private:
    db::Session& m_session;
    QList<int> m_keys;
};

QString SubstituiTexto(const QString& text, const QString& find, const QString& replacement);

// Fragments written into statements must be plain identifiers; anything else is refused.
QString checkedIdentifier(const QString& name);
