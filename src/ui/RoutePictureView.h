#pragma once

#include "pictures/RoutePicture.h"

#include <QImage>
#include <QWidget>
#include <functional>

namespace db {
class Session;
}
class QLabel;
class QListWidget;
class QPushButton;

// The route picture of the routed-details window: the current manifest's stops drawn in delivery order
// from the company, the stops without coordinates listed beside it, and "Salvar Imagem" to keep it as PNG.
class RoutePictureView : public QWidget {
    Q_OBJECT
public:
    explicit RoutePictureView(db::Session& session, QWidget* parent = nullptr);

    // Draws the manifest's route; 0 clears the picture.
    void showManifest(qint64 romaneio);
    const QImage& image() const { return m_image; }
    const route_picture::Route& route() const { return m_route; }
    // Writes the picture as PNG; false when there is none or it cannot be written.
    bool saveTo(const QString& path) const;
    void btnSalvarImagemClick();
    // Chooses the file "Salvar Imagem" writes; the default is the save-file dialog. Empty: cancelled.
    void setChooseFile(std::function<QString()> chooser) { m_chooseFile = std::move(chooser); }

    QLabel* imgRota = nullptr;
    QListWidget* lstSemCoordenadas = nullptr;
    QPushButton* btnSalvarImagem = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showScaled();

    db::Session& m_session;
    route_picture::Route m_route;
    QImage m_image;
    std::function<QString()> m_chooseFile;
};
