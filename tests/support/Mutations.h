#pragma once

#include <QByteArray>

#include <random>

namespace testsupport {

// Seeded mutations of a valid input for the fuzz tests: the same seed always gives the same inputs.
class Mutator {
public:
    explicit Mutator(unsigned seed) : m_random(seed) {}

    // One to four edits: bytes changed, inserted, removed, a piece repeated or the end cut off. Inserted
    // bytes favour those that parsers treat specially.
    QByteArray mutate(QByteArray input)
    {
        const int edits = 1 + int(next(4));
        for (int i = 0; i < edits; ++i) {
            const qsizetype at = input.isEmpty() ? 0 : qsizetype(next(quint32(input.size())));
            switch (next(6)) {
            case 0:
                if (!input.isEmpty())
                    input[at] = specialByte();
                break;
            case 1: input.insert(at, specialByte()); break;
            case 2: input.remove(at, 1 + qsizetype(next(8))); break;
            case 3: input.insert(at, input.mid(at, 1 + qsizetype(next(40)))); break;
            case 4: input.truncate(at); break;
            default:
                if (!input.isEmpty())
                    input[at] = char(next(256));
                break;
            }
        }
        return input;
    }

    quint32 next(quint32 bound) { return bound == 0 ? 0 : quint32(m_random() % bound); }

private:
    char specialByte()
    {
        static const char bytes[] = {'\0', '\r', '\n', '\t', ' ', '-', '+', '.', ',', 'e', 'E', '0', '9', '<', '>', '&',
                                     ';', '/', '"', '\'', char(0xB4), char(0xFF), char(0x80), 'H', 'P'};
        return bytes[next(sizeof bytes)];
    }

    std::mt19937 m_random;
};

} // namespace testsupport
