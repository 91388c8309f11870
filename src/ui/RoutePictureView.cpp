/*
 * Shows a manifest's route as a picture, with the stops that could not be placed listed beside it.
 * showManifest loads the route and draws it once into m_image. The label gets a scaled copy of
 * that image, renewed on each resize, while saving writes the image itself, so the file does not
 * depend on the window's size. A null m_image means that there is no picture, and scaling and
 * saving both stop on it.
 */
#include "ui/RoutePictureView.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

RoutePictureView::RoutePictureView(db::Session& session, QWidget* parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("pnlRota"));
    imgRota = new QLabel(this);
    imgRota->setObjectName(QStringLiteral("imgRota"));
    imgRota->setAlignment(Qt::AlignCenter);
    imgRota->setMinimumSize(240, 180);
    // With the size ignored, the pixmap's own size does not feed back into the layout; otherwise a
    // large picture would keep the panel from shrinking again.
    imgRota->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    auto* caption = new QLabel(QStringLiteral("Paradas sem coordenadas"), this);
    lstSemCoordenadas = new QListWidget(this);
    lstSemCoordenadas->setObjectName(QStringLiteral("lstSemCoordenadas"));
    lstSemCoordenadas->setMaximumWidth(280);
    btnSalvarImagem = new QPushButton(QStringLiteral("Salvar Imagem..."), this);
    btnSalvarImagem->setObjectName(QStringLiteral("btnSalvarImagem"));
    btnSalvarImagem->setToolTip(QStringLiteral("Salva a imagem da rota em um arquivo PNG"));
    btnSalvarImagem->setEnabled(false);
    connect(btnSalvarImagem, &QPushButton::clicked, this, [this] { btnSalvarImagemClick(); });

    auto* side = new QVBoxLayout;
    side->addWidget(caption);
    side->addWidget(lstSemCoordenadas, 1);
    side->addWidget(btnSalvarImagem);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(imgRota, 1);
    layout->addLayout(side);
}

void RoutePictureView::showManifest(qint64 romaneio)
{
    lstSemCoordenadas->clear();
    // Route, image and label are emptied together, so a later resize or save cannot bring back the
    // previous manifest.
    if (romaneio <= 0) {
        m_route = {};
        m_image = QImage();
        imgRota->clear();
        btnSalvarImagem->setEnabled(false);
        return;
    }
    m_route = route_picture::loadRoute(m_session, romaneio);
    m_image = route_picture::drawRoute(m_route);
    // The company's starting point is not a stop, so its missing coordinates get a line of their
    // own at the top of the list.
    QStringList missing = m_route.semCoordenadas();
    if (!m_route.inicio)
        missing.prepend(QStringLiteral("Início: a empresa não tem coordenadas"));
    lstSemCoordenadas->addItems(missing);
    btnSalvarImagem->setEnabled(true);
    showScaled();
}

bool RoutePictureView::saveTo(const QString& path) const
{
    if (m_image.isNull() || path.isEmpty())
        return false;
    // The format is named explicitly, so the content is PNG whatever the path ends in.
    QImageWriter writer(path, "png");
    return writer.write(m_image);
}

void RoutePictureView::btnSalvarImagemClick()
{
    if (m_image.isNull())
        return;
    // A chooser that was set replaces the dialog and also keeps the warning below from opening a
    // message box.
    QString path = m_chooseFile
        ? m_chooseFile()
        : QFileDialog::getSaveFileName(this, QStringLiteral("Salvar Imagem da Rota"),
                                       QStringLiteral("romaneio_%1.png").arg(m_route.romaneio),
                                       QStringLiteral("Imagens PNG (*.png)"));
    if (path.isEmpty())
        return;
    // "rota" becomes "rota.png" and "rota.PNG" stays as typed, while "rota.jpg" becomes
    // "rota.jpg.png".
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    if (!saveTo(path) && !m_chooseFile)
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Não foi possível gravar a imagem em %1.").arg(path));
}

void RoutePictureView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showScaled();
}

void RoutePictureView::showScaled()
{
    if (m_image.isNull())
        return;
    // Scales from the full image each time, not from the pixmap on show, so repeated resizing does
    // not add up to a blurred picture.
    imgRota->setPixmap(QPixmap::fromImage(m_image).scaled(imgRota->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
