#!/usr/bin/env python3
"""Reference values for the result tests.

Builds the synthetic curves (written next to this script as CSV: Force,
Displacement, Extension, Time with every double exact) and works out each
routine's value from the rules of the evaluation, independently of the C++
code. Run it and paste the printed values into the tests:

    /usr/bin/python3 tests/results/data/expected.py
"""
import math
import os
import struct
from decimal import Decimal, ROUND_HALF_UP

HERE = os.path.dirname(os.path.abspath(__file__))


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


# ---------------------------------------------------------------- curves

def ripple(i):
    # a small, deterministic roughness that does not round away in single precision
    return ((i * 37) % 11) * 0.0371


def plateau_curve():
    """Elastic line, a softer stretch, upper yield peak at 70, drop to a lower
    yield dip at 78, plateau, hardening to a maximum reached at 250 and again
    at 252, necking, break at 297 (last three forces 7800, 1200, 50)."""
    F = []
    for i in range(300):
        if i <= 60:
            f = 100.0 * i + ripple(i)
        elif i <= 70:
            f = 6000.0 + 25.0 * (i - 60) + ripple(i)
        elif i <= 74:
            f = [6200.0, 6120.0, 6080.0, 6050.0][i - 71] + ripple(i)
        elif i < 100:
            f = 5987.654321 if i == 78 else 6050.0 + 7.5 * ((i * 13) % 5) - 15.0 + ripple(i)
        elif i <= 250:
            u = (i - 100) / 150.0
            f = 6060.0 + 3940.0 * (1.0 - (1.0 - u) ** 2)
        elif i == 251:
            f = 9999.5
        elif i == 252:
            f = 10000.0
        elif i < 297:
            f = 9990.0 - 45.0 * (i - 253) + ripple(i)
        else:
            f = [7800.0, 1200.0, 50.0][i - 297]
        F.append(f)
    d = [0.05 * i for i in range(300)]
    t = [0.1 * i for i in range(300)]
    return F, d, t


def early_yield_curve():
    """Elastic to 2400 N at sample 24 (below 30 % of the maximum), a falling
    stretch to 1760 N at sample 40, smooth hardening to 10000 N at sample 200,
    necking, break: no first local peak above 30 %, so the upper yield comes
    from the slope-over-time scan (first falling window at sample 25)."""
    F = []
    for i in range(240):
        if i <= 24:
            f = 100.0 * i
        elif i <= 40:
            f = 2400.0 - 40.0 * (i - 24)
        elif i <= 200:
            u = (i - 40) / 160.0
            f = 1760.0 + 8240.0 * (1.0 - (1.0 - u) ** 2)
        elif i < 237:
            f = 10000.0 - 50.0 * (i - 200)
        else:
            f = [8100.0, 300.0, 20.0][i - 237]
        F.append(f)
    d = [0.08 * i for i in range(240)]
    t = [0.2 * i for i in range(240)]
    return F, d, t


def write_csv(name, F, d, t):
    with open(os.path.join(HERE, name), 'w') as out:
        out.write('Force,Displacement,Extension,Time\n')
        for i in range(len(F)):
            out.write('%r,%r,0.0,%r\n' % (F[i], d[i], t[i]))


# ---------------------------------------------------------------- routines

class Curve:
    def __init__(self, F, d, t, L=50, S=20.0, w=10.0, h=2.0, ask=0, btl=0.0,
                 method=2, ratio=0.5, upper=0.3, lower=0.1):
        self.F, self.d, self.t = F, d, t
        self.N = len(F)
        self.Fmax = max(F) if F else 0.0
        self.L, self.S, self.w, self.h = L, f32(S), f32(w), f32(h)
        self.ask, self.btl = ask, f32(btl)
        self.method, self.ratio = method, f32(ratio)
        self.upper, self.lower = f32(upper), f32(lower)

    # 4.104
    def break_index(self):
        N = self.N
        if N < 4:
            return N - 1
        m = f32(0.0)
        for i in range(N - 3, N):
            if f32(self.F[i]) >= m:
                m = f32(self.F[i])
        r = 0
        for i in range(N - 3, N):
            if f32(self.F[i]) == m:
                r = i
        return r

    def press(self, x):
        F, d = self.F, self.d
        for i in range(self.N - 1):
            if f32(d[i]) <= x and f32(d[i + 1]) >= x:
                if d[i + 1] == d[i]:
                    return f32(F[i])
                return f32(F[i] + (x - d[i]) * (F[i + 1] - F[i]) / (d[i + 1] - d[i]))
        return 0.0

    def max_load(self):
        m = f32(0.0)
        for i in range(1, self.N):
            if f32(self.F[i]) > m:
                m = f32(self.F[i])
        return m

    def max_index(self):
        m = self.max_load()
        r = 0
        for i in range(1, self.N):
            if f32(self.F[i]) == m:
                r = i
        return r

    def elongation(self):
        if self.ask == 1:
            return f32(self.btl - self.L)
        return f32(self.d[self.break_index()])

    def powerloop(self, v):
        for i in range(self.N):
            if f32(self.F[i]) >= v:
                return i
        return 0

    def idx(self, r):
        return self.powerloop(f32(r * self.Fmax))

    def elasloop(self, a, b):
        ia, ib = round(a), round(b)  # Python rounds halves to even
        dd = self.d[ia] - self.d[ib]
        if dd == 0:
            return 0.0
        return f32((self.F[ia] - self.F[ib]) / dd)

    def slope(self, X, s, n):
        sx = sf = sxf = 0.0
        sxx = f32(0.0)
        for i in range(s, s + n):
            sx += X[i]
            sf += self.F[i]
            sxf += X[i] * self.F[i]
            sxx = f32(sxx + X[i] * X[i])
        D = n * sxx - sx * sx
        if D == 0:
            return 0.0
        return f32((n * sxf - sx * sf) / D)

    def slope_time(self, s, n):
        return self.slope(self.t, s, n)

    def slope_disp(self, s, n):
        return self.slope(self.d, s, n)

    def elas_encoder(self, f1, f2):
        ia, ib = self.powerloop(f1), self.powerloop(f2)
        if self.F[ia] - self.F[ib] == 0:
            return 0.0
        if self.d[ia] - self.d[ib] == 0:
            return 0.0
        return f32((self.F[ia] - self.F[ib]) / (self.d[ia] - self.d[ib]))

    # 4.105
    def method1(self):
        e, s, u = self.idx(0.7), self.idx(self.lower), self.idx(self.upper)
        k0 = self.elasloop(u, u + 1)
        if k0 < 0.001:
            return 0.0
        for i in range(s, e + 1):
            k = self.elasloop(i + 1, i + 2)
            if k < 0.0001 or f32(k / k0) < self.ratio:
                return f32(self.F[i + 2])
        return 0.0

    def method2(self):
        F = self.F
        s, e = self.idx(0.3), self.idx(0.98)
        for i in range(s, e + 1):
            if i + 9 > e:
                break
            c = F[i + 4]
            if (all(c > F[i + k] for k in range(4)) and all(c >= F[i + k] for k in (5, 6, 7))
                    and c >= f32(F[i + 8])):
                return f32(c)
        return 0.0

    def method3(self):
        F, d = self.F, self.d
        s, e = self.idx(0.15), self.idx(0.99)
        for i in range(s + 1, e + 1):
            a = f32(yield_arc(d[i + 4], F[i], d[i], F[i], d[i + 4], F[i + 4]))
            if a < f32(89.9):
                return f32(F[i])
        return 0.0

    def method4(self):
        s15, s25, e = self.idx(0.15), self.idx(0.25), self.idx(0.99)
        k0 = self.slope_time(s15, s25 - s15 - 1)
        i = s25
        while e - i > 20 and k0 > 0:
            k = self.slope_time(i, 10)
            if f32(k / k0) < 0.4:
                return f32(self.F[i + 10])
            i += 1
        return 0.0

    def yield_value(self):
        return {1: self.method1, 2: self.method2, 3: self.method3, 4: self.method4}.get(
            self.method, lambda: 0.0)()

    def upper_yield(self):
        v = self.method2()
        if v > 0:
            return v
        a, b = self.idx(0.15), self.idx(1)
        i = a
        while i <= b:
            if b - i > 10:
                v = self.slope_time(i, 10)
            if v <= 0:
                return f32(self.F[i])
            i += 10
        return 0.0

    def lower_yield(self):
        up = self.upper_yield()
        j = self.powerloop(up) if up > 0 else 0
        if j < 60:
            return 0.0
        k = self.idx(1)
        m = self.Fmax
        for i in range(j, k + 1):
            if self.F[i] <= m:
                m = self.F[i]
        return f32(m) if m < up else 0.0

    # 4.106
    def modulus(self):
        k = [0.0] * 7
        a = self.idx(1)
        b = self.powerloop(self.method2())
        E = b if (b > 60 and b < a) else a
        if E >= 60:
            m = E // 6
            for j in range(1, 7):
                k[j] = self.slope_disp((j - 1) * m, m)
        best, p = f32(0.0), 0
        for j in range(1, 6):
            s = f32(k[j] + k[j + 1])
            if s > best:
                best, p = s, j
        if p == 0:
            return 0.0
        return k[p] if k[p] > k[p + 1] else k[p + 1]

    def bend(self):
        w, h = self.w, self.h
        if f32(4 * w * h * h * h) <= 0:
            return 0.0
        k = self.elas_encoder(f32(0.25 * self.Fmax), f32(0.15 * self.Fmax))
        L3 = self.L ** 3
        if not -2 ** 31 <= L3 < 2 ** 31:
            return 0.0
        return f32(L3 / (4 * w * h * h * h) * k)

    def work(self):
        F, d = self.F, self.d
        m = f32(0.0)
        for i in range(1, self.N):
            if f32(F[i]) >= m:
                m = f32(F[i])
        p = next((i for i in range(1, self.N) if f32(F[i]) == m), None)
        if p is None:
            return 0.0
        W = f32(0.0)
        for i in range(1, p + 1):
            if i == 1:
                W = f32(W + 0.5 * F[1] * d[1])
            dd = d[i] - d[i - 1]
            W = f32(W + (dd * F[i - 1] + dd * 0.5 * (F[i] - F[i - 1])))
        return f32(W / 1000)

    def mean_force(self):
        T = f32(self.t[self.N - 1])
        lo, hi = 0.2 * T, 0.8 * T
        s, n = f32(0.0), 0
        for i in range(self.N):
            if lo <= self.t[i] <= hi:
                s = f32(s + self.F[i])
                n += 1
        return f32(s / n) if n else 0.0


def arc_cos(x):
    if -1 <= x < -0.5:
        return math.atan(math.sqrt(1 - x * x) / x) + 4 * math.atan(1)
    if -0.5 <= x <= 0.5:
        return 2 * math.atan(1) - math.atan(x / math.sqrt(1 - x * x))
    if 0.5 < x <= 1:
        return math.atan(math.sqrt(1 - x * x) / x)
    return 0.0


def yield_arc(x1, y1, x2, y2, x3, y3):
    A = math.sqrt((x1 - x2) ** 2 + (y1 - y2) ** 2)
    B = math.sqrt((x2 - x3) ** 2 + (y2 - y3) ** 2)
    C = math.sqrt((x1 - x3) ** 2 + (y1 - y3) ** 2)
    c = 0.0
    if 2 * A * B != 0:
        c = (A * A + B * B - C * C) / (2 * A * B)
    return arc_cos(c) * 180 / 3.1415926


# ---------------------------------------------------------------- texts

def shortest(x, digits):
    if x == 0:
        return '0'
    s = '%.*e' % (digits - 1, x)
    mant, exp = s.split('e')
    exp = int(exp)
    mant = mant.replace('.', '').lstrip('-').rstrip('0') or '0'
    neg = x < 0
    if -4 <= exp < digits:
        if exp >= 0:
            whole = mant[:exp + 1].ljust(exp + 1, '0')
            frac = mant[exp + 1:]
        else:
            whole, frac = '0', '0' * (-exp - 1) + mant
        out = whole + ('.' + frac if frac else '')
    else:
        out = mant[0] + ('.' + mant[1:] if len(mant) > 1 else '') + 'E%s%02d' % ('-' if exp < 0 else '+', abs(exp))
    return ('-' if neg else '') + out


def cstr_single(x):
    return shortest(x, 7)


def cstr_double(x):
    return shortest(x, 15)


def fmt(x, decimals, lead_zero, digits=15):
    """The patterns "#0.00", "#0.000", "0.000" (lead_zero) and "#.00"."""
    dec = Decimal('%.*e' % (digits - 1, x))
    q = dec.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
    if q == 0:
        q = abs(q)
    s = '%.*f' % (decimals, q)
    neg = s.startswith('-')
    s = s.lstrip('-')
    if not lead_zero and s.startswith('0.'):
        s = s[1:]
    return ('-' if neg else '') + s


def val(text):
    import re
    m = re.match(r'\s*([-+]?(\d+\.?\d*|\.\d+)([eEdD][-+]?\d+)?)', text)
    if not m:
        return 0.0
    return float(m.group(1).replace('d', 'e').replace('D', 'e'))


def value_text(first):
    v = val(first)
    r = round(v * 1000)  # halves to even
    if not -2 ** 31 <= r <= 2 ** 31 - 1:
        return first
    return cstr_double(r / 1000)


def percent_text(r):
    return cstr_double(val(fmt(r, 3, True)) * 100) + '%'


def first_text(c, n, serial):
    L, S, w, h = c.L, c.S, c.w, c.h
    last_d = c.d[c.N - 1]
    b = c.break_index()
    if n == 1:
        return str(L)
    if n == 2:
        return cstr_single(S)
    if n == 3:
        return cstr_single(w)
    if n == 4:
        return cstr_single(h)
    if n == 5:
        return cstr_double(c.Fmax)
    if n in (6, 18):
        return cstr_double(last_d)
    if n == 7:
        return cstr_double(c.F[b])
    if n in (8, 23):
        return cstr_double(c.Fmax / S)
    if 9 <= n <= 13:
        x = f32(L * 0.1) if n == 9 else f32((n - 9) * L)
        return cstr_single(f32(c.press(x) / S))
    if n == 14:
        return cstr_double(c.F[b] / S)
    if n == 15:
        return '' if L == 0 else percent_text(c.d[c.max_index()] / L)
    if n == 16:
        return '' if L == 0 else percent_text(c.elongation() / L)
    if n == 17:
        return cstr_double(3 * c.Fmax * L / (2 * w * h * h))
    if n == 19:
        return fmt(c.bend(), 2, False, 7)
    if n == 20:
        return fmt(f32(c.yield_value() / S), 3, True, 7)
    if n == 21:
        return fmt(c.work(), 2, False, 7)
    if n == 22:
        return cstr_single(c.modulus())
    if n in (24, 25, 30):
        return '0'
    if n == 26:
        return cstr_single(c.mean_force())
    if n == 27:
        return cstr_single(c.upper_yield())
    if n == 28:
        return cstr_single(c.lower_yield())
    if n == 29:
        return serial
    return ''


def texts(c, n, serial, factor):
    first = first_text(c, n, serial)
    value = first if n in (15, 16) else value_text(first)
    if n == 5 or 7 <= n <= 14:
        lst = fmt(val(value) / factor, 2, True)
    else:
        lst = value
    return first, value, lst


# ---------------------------------------------------------------- output

def report(title, c, serial='000123'):
    print('==', title)
    print('GetBreakPower', c.break_index())
    for x in (f32(0.5), f32(2.5), f32(5.0), f32(14.9), f32(30.0)):
        print('GetPressValue(%r) %r' % (x, c.press(x)))
    print('PowerMaxLoadcell %r  MaxPowerEncoder %d  Elongation %r' % (c.max_load(), c.max_index(), c.elongation()))
    print('idx(0.15) %d idx(0.25) %d idx(0.3) %d idx(0.7) %d idx(0.98) %d idx(0.99) %d idx(1) %d' % tuple(
        c.idx(r) for r in (0.15, 0.25, 0.3, 0.7, 0.98, 0.99, 1)))
    print('QovGetElasloop(30,31) %r  SlopeTime(10,20) %r  SlopeEncoder(10,20) %r  ElasEncoder(2500,1500) %r' % (
        c.elasloop(30, 31), c.slope_time(10, 20), c.slope_disp(10, 20), c.elas_encoder(f32(2500), f32(1500))))
    print('method1 %r method2 %r method3 %r method4 %r' % (c.method1(), c.method2(), c.method3(), c.method4()))
    print('upper %r lower %r' % (c.upper_yield(), c.lower_yield()))
    print('modulus %r bend %r work %r mean %r' % (c.modulus(), c.bend(), c.work(), c.mean_force()))
    print('result rows {n, first, value, list in N, list in kN}:')
    for n in list(range(1, 32)) + [0, 99]:
        first, value, in_n = texts(c, n, serial, 1.0)
        in_kn = texts(c, n, serial, 1000.0)[2]
        print('    {%d, "%s", "%s", "%s", "%s"},' % (n, first, value, in_n, in_kn))
    for m in (1, 2, 3, 4):
        c.method = m
        print('method %d result 20: %s' % (m, texts(c, 20, serial, 1.0)))
    c.method = 2


def peak_then_rise(p):
    """d = i mm; F = 10 i up to a strict local peak of 640 N at sample p, four
    falling samples, then +35 N per sample up to 1830 N (the maximum)."""
    F = [10.0 * i for i in range(p)] + [640.0, 630.0, 620.0, 610.0, 605.0]
    while F[-1] < 1830.0:
        F.append(F[-1] + 35.0)
    return F, [float(i) for i in range(len(F))], [0.1 * i for i in range(len(F))]


def small_cases():
    print('== small cases')
    for p in (61, 60):
        F, d, t = peak_then_rise(p)
        c = Curve(F, d, t)
        print('peak at %d: N %d method2 %r b %d a %d modulus %r' % (
            p, c.N, c.method2(), c.powerloop(c.method2()), c.idx(1), c.modulus()))
    F, d, t = plateau_curve()
    for L in (1290, 1291):
        print('plateau bend L=%d: %r' % (L, Curve(F, d, t, L=L).bend()))


def main():
    F, d, t = plateau_curve()
    write_csv('curve_plateau.csv', F, d, t)
    report('plateau L=50 S=20 w=10 h=2', Curve(F, d, t))
    report('plateau L=10 S=12.5 w=5 h=2.5, ask 1 btl 13.7', Curve(F, d, t, L=10, S=12.5, w=5, h=2.5, ask=1, btl=13.7))
    F, d, t = early_yield_curve()
    write_csv('curve_early_yield.csv', F, d, t)
    report('early yield L=50 S=20 w=10 h=2', Curve(F, d, t))
    small_cases()


if __name__ == '__main__':
    main()
