#pragma once

#include <QString>

class GetBoundaryMarkPrefix
{
public:
    // Ten characters: a capital "A" to "Z" at each odd position, a digit "1" to
    // "9" at each even one; a fresh prefix on every call.
    static QString NewBoundaryMarkPrefix();
};
