#pragma once

#include "customer_checks/DocumentManagerClient.h"
#include "customer_checks/TXMLCadastro.h"

#include <QString>
#include <optional>

namespace db {
class Session;
}

// Asks the company's document manager for a taxpayer's state registration and keeps the parsed
// answer in XMLCadastro. Not a window despite its name: it only performs the query.
class TF_SEFAZ {
public:
    // Results of ConsultaCNPJ.
    static constexpr int Ativo = 0;
    static constexpr int Inativo = 1;
    static constexpr int SemDecisao = -1;
    // Several registrations announced but none in the answer.
    static constexpr int Indefinido = 2;

    // company: whose document-manager parameters the queries use.
    TF_SEFAZ(db::Session& session, qint64 company);

    qint64 company() const { return m_company; }

    TXMLCadastro XMLCadastro;

    // 0 active, 1 not active, -1 no decision; never raises.
    int ConsultaCNPJ(const QString& CNPJ, const QString& UF);
    // Fetches the answer (cache or manager) and fills XMLCadastro from it.
    void ConsultaCadastro(const QString& CNPJ, const QString& UF);

    static QString GetValueTag(const QString& tag, const QString& xml);
    static bool FindString(const QString& find, const QString& text);

    void setReadTimeout(int milliseconds) { m_client.setReadTimeout(milliseconds); }
    int readTimeout() const { return m_client.readTimeout(); }

    static const QString ParametrosNaoConfigurados;

private:
    struct Parameters {
        QString cnpj;
        QString host;
        QString porta;
        QString grupo;
        QString usuario;
        QString senha;
    };

    std::optional<Parameters> readParameters();
    static QString serverAddress(const Parameters& parameters);
    QString fetchAnswer(const Parameters& parameters, const QString& CNPJ, const QString& UF);
    void fillFromAnswer(const QString& answer);
    void fillRegistration(const QString& block);
    void fillAddress(const QString& block, const QString& wholeText);
    QString cityName(const QString& cMun, const QString& uf);
    QString customerRegistration(const QString& CNPJ);
    int walkRegistrations(const QString& CNPJ);
    void noAnswer(const QString& reason);

    db::Session& m_session;
    qint64 m_company;
    DocumentManagerClient m_client;
};
