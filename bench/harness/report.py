"""The table of results, printed and written as CSV and JSON.

Every figure is the median over the rounds of that run's per-round figure (the batch's
items over the median time of the round's timed batches), with the spread (fastest and
slowest round) beside it. A ratio is taken round by round, Plexo's figure over the peer's
best variant of the same round, since the two ran next to each other; its median and
spread are shown, and a target is met when the median ratio reaches it."""
import csv
import json
import statistics

from plan import BEST, LIMIT, PEER_COLUMNS, PLEXO


def fmt(v):
    if v is None:
        return "-"
    if v >= 100:
        return "{:,.0f}".format(v)
    if v >= 10:
        return "{:.1f}".format(v)
    return "{:.2f}".format(v)


def ratio_text(v):
    return "-" if v is None else "{:.2f}x".format(v)


def spread_text(values, f=fmt):
    """"median [min-max]" of a list of per-round values."""
    if not values:
        return "-"
    if len(values) == 1:
        return f(values[0])
    return "%s [%s-%s]" % (f(statistics.median(values)), f(min(values)), f(max(values)))


def round_rates(rounds, scale):
    """Per-round figures of one run (rounds: its results, one per round), or None when a
    round has an error."""
    if not rounds or any(r.error for r in rounds):
        return None
    rates = [r.rate() for r in rounds]
    if any(v is None for v in rates):
        return None
    return [v / scale for v in rates]


class RowResult:
    """A row's per-round figures: Plexo, each peer column's best variant, the limit; and
    the ratios against the columns that have targets."""

    def __init__(self, row, results):
        self.row = row
        self.errors = []

        def figures(key):
            rounds = results.get(key)
            if not rounds:
                return None
            for r in rounds:
                if r.error:
                    self.errors.append("%s: %s" % (key, r.error))
                    return None
            return round_rates(rounds, row.scale)

        self.plexo = figures(row.plexo)
        self.variants = {}  # column -> [(key, per-round figures)]
        self.peers = {}     # column -> per-round best of its variants
        for col in PEER_COLUMNS:
            keys = row.peers.get(col, [])
            self.variants[col] = [(k, figures(k)) for k in keys]
            self.peers[col] = best_of([f for _, f in self.variants[col] if f])
        self.best = best_of([f for f in self.peers.values() if f])
        self.limit = figures(row.limit) if row.limit else None
        self.extra = [(k, figures(k)) for k in row.extra]
        self.checks = []    # (against, per-round ratios, factor, met)
        for against, factor in row.targets.items():
            other = self.best if against == BEST else self.limit if against == LIMIT else self.peers.get(against)
            ratios = per_round_ratio(self.plexo, other)
            met = None if ratios is None else statistics.median(ratios) >= factor
            self.checks.append((against, ratios, factor, met))
        for col in PEER_COLUMNS:  # peers without a target still get their ratio shown
            if self.peers[col] and col not in row.targets:
                self.checks.append((col, per_round_ratio(self.plexo, self.peers[col]), None, None))

    def met(self):
        got = [m for _, _, f, m in self.checks if f is not None]
        if not got or any(m is None for m in got):
            return None
        return all(got)


def best_of(lists):
    """Round by round, the largest of several runs' figures."""
    if not lists:
        return None
    n = min(len(f) for f in lists)
    return [max(f[i] for f in lists) for i in range(n)]


def per_round_ratio(mine, other):
    if not mine or not other:
        return None
    n = min(len(mine), len(other))
    return [mine[i] / other[i] for i in range(n) if other[i]]


def median(values):
    return statistics.median(values) if values else None


def table_lines(rows, label_of):
    """Per row: a heading line with Plexo's figure, then one line per compared column with
    its figure, the ratio and the verdict."""
    out = []
    for rr in rows:
        r = rr.row
        verdict = {None: "-", True: "met", False: "NOT MET"}[rr.met()]
        out.append("%-3s %-38s %-10s Plexo %-30s %s" % (r.wid, r.label, r.unit, spread_text(rr.plexo), verdict))
        for against, ratios, factor, met in rr.checks:
            if against == LIMIT:
                fig, name = rr.limit, "limit: " + label_of(r.limit)
            elif against == BEST:
                fig, name = rr.best, "best peer"
            else:
                fig, name = rr.peers.get(against), against
            target = ">=%gx %s" % (factor, {True: "met", False: "NOT MET", None: "-"}[met]) if factor else ""
            out.append("      %-36s %-30s Plexo/it %-26s %s" % (
                name, spread_text(fig), spread_text(ratios, ratio_text) if ratios else "-", target))
    return out


def write_csv(path, rows, results):
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["workload", "label", "unit", "column", "run", "program", "figure", "figure_min",
                    "figure_max", "rounds", "timed_batches", "items_per_batch", "frame_crc", "frame_png",
                    "peak_rss_kib", "error"])
        for rr in rows:
            r = rr.row
            cells = [(PLEXO, r.plexo)] + [(c, k) for c in PEER_COLUMNS for k in r.peers.get(c, [])]
            if r.limit:
                cells.append((LIMIT, r.limit))
            cells += [(LIMIT, k) for k in r.extra]
            for col, key in cells:
                rounds = results.get(key)
                if not rounds:
                    continue
                figs = round_rates(rounds, r.scale)
                last = rounds[-1]
                err = next((x.error for x in rounds if x.error), "")
                w.writerow([r.wid, r.label, r.unit, col, key, last.spec.label,
                            "%.6g" % median(figs) if figs else "", "%.6g" % min(figs) if figs else "",
                            "%.6g" % max(figs) if figs else "", len(rounds),
                            sum(len(x.timed()) for x in rounds),
                            last.timed()[0][0] if last.timed() else "", last.final_crc() or "",
                            last.frame_png or "", max(x.peak_rss_kib or 0 for x in rounds) or "", err])


def write_json(path, rows, results, extra):
    doc = dict(extra)
    doc["rows"] = []
    for rr in rows:
        r = rr.row
        doc["rows"].append({
            "workload": r.wid, "label": r.label, "unit": r.unit,
            "plexo": {"run": r.plexo, "rounds": rr.plexo, "median": median(rr.plexo)},
            "peers": {c: {"best_rounds": rr.peers[c], "variants": dict(rr.variants[c])}
                      for c in PEER_COLUMNS if rr.variants[c]},
            "limit": {"run": r.limit, "rounds": rr.limit} if r.limit else None,
            "references": dict(rr.extra),
            "checks": [{"against": a, "ratios": q, "median": median(q), "target": f, "met": m}
                       for a, q, f, m in rr.checks],
            "met": rr.met(), "errors": rr.errors,
        })
    doc["runs"] = {}
    for key, rounds in results.items():
        doc["runs"][key] = [{
            "program": res.spec.program, "args": res.spec.args, "label": res.spec.label,
            "status": res.status, "error": res.error, "texture_crc": res.texture,
            "batches": [{"items": i, "seconds": s} for i, s in res.batches],
            "frame_crcs": res.crcs, "frame_png": res.frame_png,
            "items_per_second": res.rate(), "peak_rss_kib": res.peak_rss_kib,
            "wall_seconds": res.wall_seconds, "notes": res.notes,
        } for res in rounds]
    with open(path, "w") as f:
        json.dump(doc, f, indent=1, sort_keys=False)
