#pragma once

/// The base of the host's solid bodies. The kernel only passes one through to the host's states.
class WuxBODY {
public:
    virtual ~WuxBODY() = default;
};
