#pragma once

#include <QString>
#include <functional>
#include <memory>

class RoutingContext;
class PathFindReturnImport;
class TF_RoteirizadosDetalhes;
class QDialog;
class QWidget;

// "&Processar Retorno" and the commands of the "Roteirizados" page.
class RouteReturns {
public:
    // Called after every file import with its result. The default shows the import window modally
    // when the result is 0, so that the user reads the inconsistencies.
    using ImportFinished = std::function<void(PathFindReturnImport& import, double result)>;
    // Shows a window modally; the default runs its own event loop.
    using ShowModal = std::function<void(QDialog& window)>;
    // Opens a saved file with the program associated with its type.
    using OpenFile = std::function<bool(const QString& path)>;

    static const QString PerguntaProcessar;
    static const QString MensagemSelecioneEmpresa;
    static const QString FiltroArquivos;
    static const QString PerguntaDesfazer;
    static const QString MensagemDesfazerRavex;
    static const QString MensagemNaoDesfeita;
    static const QString MensagemDesfeita;

    explicit RouteReturns(RoutingContext& console);
    ~RouteReturns();

    void B_ProcessarRetornoClick();
    void VisualizarDetalhes();
    void ExcluirRota();
    void VisualizarArquivoRetorno();
    // Whether the current register row has a stored file (enables "Visualizar Arquivo de Retorno").
    bool hasStoredFile();
    // Reopens the return register list for the selected company and period.
    void reopenList();

    void setImportFinished(ImportFinished hook) { m_importFinished = std::move(hook); }
    void setShowModal(ShowModal hook) { m_showModal = std::move(hook); }
    void setOpenFile(OpenFile hook) { m_openFile = std::move(hook); }

    // Where "Visualizar Arquivo de Retorno" saves the stored file: the temporary folder and only the
    // file-name part of the stored name, so that a stored name cannot place the file elsewhere.
    static QString temporaryPathFor(const QString& nomeArquivo, double idRetorno);
    // Path of the last file saved by "Visualizar Arquivo de Retorno".
    QString lastSavedFile() const { return m_lastSavedFile; }

private:
    void processarPathFind(double codigoEmpresa);
    void showModal(QDialog& window);
    QWidget* owner() const;

    RoutingContext& m_console;
    ImportFinished m_importFinished;
    ShowModal m_showModal;
    OpenFile m_openFile;
    std::unique_ptr<TF_RoteirizadosDetalhes> m_details;
    QString m_lastSavedFile;
};
