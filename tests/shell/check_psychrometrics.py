"""Compares the program's moist-air relations with an independent
implementation written here from the ASHRAE Handbook (Fundamentals, ch. 1):
Hyland-Wexler saturation pressure, humidity ratio 0.621945 pw/(p - pw),
enthalpy 1.006 t + W (2501 + 1.86 t), volume 0.287042 (t + 273.15)(1 + 1.607858 W)/p,
and the standard-atmosphere pressure 101.325 (1 - 2.25577e-5 Z)^5.2559 kPa.

The program uses a Magnus-type saturation pressure and rounder constants
(620.69 for the molar ratio, 1.022 and 2.006 for the specific heats), so the
two agree only within what those differences allow: the Magnus-type
saturation pressure departs from Hyland-Wexler by up to 1.4 % at 50 C (less
below), hence humidities and the relative humidity of a given state within 2 %
of their values, enthalpy within 1.5 % + 0.3
kJ/kg (the dry-air heat 1.022 against 1.006), volume within 0.3 % and the dew
point within 0.3 C. A wrong constant or a swapped term is far outside these.
"""
import math
import subprocess
import sys


def pws_kpa(t):
    tk = t + 273.15
    # Over liquid water; the program's formula also stays over (supercooled) water below 0.
    ln = (-5.8002206e3 / tk + 1.3914993 - 4.8640239e-2 * tk + 4.1764768e-5 * tk ** 2
          - 1.4452093e-8 * tk ** 3 + 6.5459673 * math.log(tk))
    return math.exp(ln) / 1000


def pressure_kpa(z):
    return 101.325 * (1 - 2.25577e-5 * z) ** 5.2559


MMHG_PER_KPA = 7.500615


def check(name, got, want, rel, absol, failures, where):
    if not abs(got - want) <= rel * abs(want) + absol:
        failures.append(f"{where}: {name} {got:.6g} against {want:.6g}")


def main():
    out = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
    failures = []
    rows = 0
    bad_rows = 0
    for line in out.splitlines():
        alt, p, t, rh, w, rh_back, h, v, td = (float(x) for x in line.split())
        rows += 1
        before = len(failures)
        where = f"altitude {alt:g} t {t:g} RH {rh:g}"
        p_ref = pressure_kpa(alt)
        check("pressure (mmHg)", p, p_ref * MMHG_PER_KPA, 0.002, 0, failures, where)
        pw = rh / 100 * pws_kpa(t)
        w_ref = 0.621945 * pw / (p_ref - pw) * 1000
        check("humidity (g/kg)", w, w_ref, 0.02, 0.005, failures, where)
        # The state of the program's humidity, seen by the reference.
        W = w / 1000
        pw_state = p_ref * W / (0.621945 + W)
        check("relative humidity", rh_back, 100 * pw_state / pws_kpa(t), 0.02, 0.01, failures, where)
        check("enthalpy", h, 1.006 * t + W * (2501 + 1.86 * t), 0.015, 0.3, failures, where)
        check("volume", v, 0.287042 * (t + 273.15) * (1 + 1.607858 * W) / p_ref, 0.003, 0, failures, where)
        lo, hi = -60.0, 60.0  # dew point: the temperature whose saturation pressure is pw_state
        for _ in range(100):
            mid = (lo + hi) / 2
            lo, hi = (mid, hi) if pws_kpa(mid) < pw_state else (lo, mid)
        check("dew point", td, lo, 0, 0.3, failures, where)
        bad_rows += len(failures) > before
    for f in failures:
        print(f)
    if rows == 0:
        failures.append("no rows")
        bad_rows = 1
    print(f"{rows - bad_rows} passed, {bad_rows} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
