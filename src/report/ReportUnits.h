#pragma once

namespace qm::report {

// Templates keep lengths in millimetres. Callers that think in screen pixels
// (moving a title that sits beyond 600 pixels) convert at the designer's
// nominal 96 pixels per inch; fonts are in points.
inline constexpr double ScreenDpi = 96.0;
inline constexpr double MmPerInch = 25.4;

constexpr double MmToScreenPixels(double mm)
{
    return mm / MmPerInch * ScreenDpi;
}

constexpr double ScreenPixelsToMm(double pixels)
{
    return pixels / ScreenDpi * MmPerInch;
}

constexpr double MmToPoints(double mm)
{
    return mm / MmPerInch * 72.0;
}

constexpr double MmToDots(double mm, double dpi)
{
    return mm / MmPerInch * dpi;
}

} // namespace qm::report
