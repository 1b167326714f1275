#pragma once

// The sun and the moon as the Chinese calendar needs them: the moments of
// new moons and of the sun's longitudes, and the civil day in China
// (UTC+8) on which such a moment falls. Times are Julian days; "JDE"
// means dynamical time (what the theories give), converted to universal
// time through ΔT before a day is taken.
namespace qm::Astronomy {

// The sun's apparent geocentric longitude in degrees (0 ≤ λ < 360) at a
// JDE: VSOP87 for the earth, with nutation and aberration; good to about
// one second of arc, a few tens of seconds of time.
double sunLongitude(double jde);

// The JDE of the moment the sun's apparent longitude reaches `degrees`,
// searched from a JDE within some days of it.
double sunReaches(double degrees, double nearJde);

// The JDE of the k-th new moon counted from that of 6 January 2000
// (Meeus, Astronomical Algorithms, ch. 49: within a minute, mostly seconds).
double newMoon(int k);

// ΔT = TT − UT in days at a Julian day.
double deltaT(double jd);

// The Julian day number of the day in China (UTC+8) on which a moment falls.
int chinaDay(double jde);
// The JDE of 00:00 in China of a Julian day number.
double chinaMidnight(int julianDayNumber);

} // namespace qm::Astronomy
