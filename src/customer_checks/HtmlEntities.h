#pragma once

#include <QString>

// Replaces HTML character references (&amp;, &atilde;, &#227;, &#xE3;) by their characters in one
// pass, so "&amp;lt;" becomes "&lt;" and not "<". Unknown names stay as written.
QString decodeHtmlEntities(const QString& text);

// True when the name is one of the five entities every XML reader knows.
bool isXmlEntity(const QString& name);

// The character of an HTML entity name; a null QChar when the name is unknown.
QChar htmlEntityCharacter(const QString& name);
