#pragma once

#include "db/Value.h"
#include "planners/ReturnImportRun.h"

struct VisilogRoute;

// Imports the routes of the Visilog service reply. Unlike the file imports it keeps what succeeded:
// orders that pass their checks stay attached and the run commits even when others fail, with the
// inconsistency records stored in the register table and read back for the list.
class VisilogReturnImport : public ReturnImportRun {
public:
    static const QString NomeArquivo;
    static const QString MensagemSemPlaca;
    // Start of the error box of a reply that is not JSON; the box goes on with the reply's start.
    static const QString MensagemNaoJson;
    // Characters of the reply that the box quotes at most.
    static constexpr int TrechoRetorno = 200;

    VisilogReturnImport(db::Session& session, platform::Dialogs& dialogs);
    ~VisilogReturnImport() override;

    // The register ID when no failure was counted (the list holds the records stored all the same, such
    // as a plate of no vehicle); 0 when failures were counted (the list holds them) or when the text is
    // not JSON at all (nothing done, an error box quoting the text's start); -1 when an error abandoned
    // the run.
    double processaRetorno(const QString& arquivoJSon, double codigo_empresa);

    // A text the boxes never quote (the service password, should a reply echo the request).
    void ocultarNasMensagens(const QString& segredo) { m_segredo = segredo; }
    // The start of a reply as the box quotes it: at most TrechoRetorno characters on one line, the
    // secret masked.
    static QString trechoDoRetorno(const QString& retorno, const QString& segredo = {});

private:
    void importRoute(const VisilogRoute& route);
    // Carrier whose entity has the tax number of the vehicle's owner; null when none.
    db::Value transportadoraDoVeiculo(double codigoVeiculo);
    // The run's records as stored, ordered by order number.
    void readStoredInconsistencies();

    QString m_segredo;
};
