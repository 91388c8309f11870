/*
 * Draws the route of one manifest of an imported return into a PNG file and prints the manifest
 * with the full path of the image. The return is looked up first to learn its company, which must
 * be one the user may work with before any route is loaded. Other manifests of the same return and
 * stops without coordinates are listed after the image is written, and they do not change the exit
 * code.
 */
#include "cli/RoutedPicture.h"

#include "cli/CliCommand.h"
#include "core/ConsoleDialogs.h"
#include "core/Error.h"
#include "db/Query.h"
#include "pictures/RoutePicture.h"

#include <QFileInfo>
#include <QImageWriter>
#include <cstring>

namespace cli {

// Recognises both "--picture x.png" and "--picture=x.png" in the raw arguments. The 10 is the
// length of "--picture=", so "--pictures" does not match. Index 0 is the program name and is
// skipped.
bool wantsPicture(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--picture") == 0 || std::strncmp(argv[i], "--picture=", 10) == 0)
            return true;
    return false;
}

int routedPicture(Context& context)
{
    const qint64 idRetorno = context.key(QStringLiteral("return"));
    const QString file = context.option(QStringLiteral("picture")).trimmed();
    if (file.isEmpty())
        throw UsageError{QStringLiteral("informe o arquivo da imagem com --picture ARQUIVO.png")};

    db::Query head(context.session, QStringLiteral("SELECT CODIGO_EMPRESA FROM NORVA_VEN.RETORNO_ROTEIRIZADOR\n"
                                                   " WHERE ID_RETORNO_ROTEIRIZADOR = :ID"));
    head.bind(QStringLiteral("ID"), idRetorno);
    head.open();
    if (head.isEmpty()) {
        context.dialogs.error(QStringLiteral("O retorno %1 não existe.").arg(idRetorno));
        throw norva::Abort();
    }
    requireListedCompany(context, head.value(0, 0).toInt());

    const QList<qint64> manifests = route_picture::manifestsOfReturn(context.session, idRetorno);
    if (manifests.isEmpty()) {
        context.dialogs.error(QStringLiteral("Nenhum romaneio tem pedidos do retorno %1.").arg(idRetorno));
        throw norva::Abort();
    }
    // The first manifest is the default; --romaneio may pick another, but only one that has orders
    // of this return.
    qint64 romaneio = manifests.first();
    if (context.options.contains(QStringLiteral("romaneio"))) {
        romaneio = context.key(QStringLiteral("romaneio"));
        if (!manifests.contains(romaneio)) {
            context.dialogs.error(QStringLiteral("O romaneio %1 não tem pedidos do retorno %2.").arg(romaneio).arg(idRetorno));
            throw norva::Abort();
        }
    }

    const route_picture::Route route = route_picture::loadRoute(context.session, romaneio);
    const QImage image = route_picture::drawRoute(route);
    // The format is given explicitly, so the data is PNG whatever extension the file name has.
    QImageWriter writer(file, "png");
    if (!writer.write(image)) {
        context.dialogs.error(QStringLiteral("Não foi possível gravar a imagem em %1: %2").arg(file, writer.errorString()));
        throw norva::Abort();
    }
    context.out << romaneio << '\t' << QFileInfo(file).absoluteFilePath() << Qt::endl;
    // Naming the others tells the user which numbers --romaneio would accept.
    for (qint64 other : manifests)
        if (other != romaneio)
            context.out << "outro romaneio\t" << other << Qt::endl;
    for (const QString& line : route.semCoordenadas())
        context.out << "sem coordenadas\t" << singleLine(line) << Qt::endl;
    // The starting point is reported apart from the stops, as its coordinates belong to the
    // company.
    if (!route.inicio)
        context.out << "sem coordenadas\tinício: a empresa não tem coordenadas" << Qt::endl;
    return 0;
}

} // namespace cli
