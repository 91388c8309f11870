#pragma once

#include <QHash>
#include <QString>

namespace platform {

// Texts the grid components show on their own (prompts, hints), replaceable by a translation file: an
// ini file whose first section holds "name=text" lines. While a localizer is active, grids created
// from then on take their texts from it.
class GridLocalizer {
public:
    GridLocalizer() = default;
    GridLocalizer(const GridLocalizer&) = delete;
    GridLocalizer& operator=(const GridLocalizer&) = delete;
    ~GridLocalizer();

    // Reads the first section of the file; false when the file cannot be read.
    bool loadFile(const QString& path);
    void activate();
    void deactivate();
    bool isActive() const;

    // The active localizer's text for name, else the component's own.
    static QString text(const QString& name, const QString& builtIn);

    // Names of the texts the grids look up.
    static constexpr const char* FilterPrompt = "scxGridFilterRowInfoText";

private:
    QHash<QString, QString> m_texts;
};

} // namespace platform
