"""The table of results, printed and written as CSV and JSON."""
import csv
import json

from plan import LIMIT, PEER_COLUMNS, PLEXO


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


class RowResult:
    """A row's figures in its unit: Plexo, the best variant of each peer, the limit."""

    def __init__(self, row, results):
        self.row = row
        self.errors = []

        def figure(key):
            r = results.get(key)
            if r is None:
                return None
            if r.error:
                self.errors.append("%s: %s" % (key, r.error))
                return None
            rate = r.rate()
            return None if rate is None else rate / row.scale

        self.plexo = figure(row.plexo)
        self.variants = {}  # column -> [(key, figure)]
        self.peers = {}     # column -> best figure
        for col in PEER_COLUMNS:
            keys = row.peers.get(col, [])
            self.variants[col] = [(k, figure(k)) for k in keys]
            got = [f for _, f in self.variants[col] if f is not None]
            self.peers[col] = max(got) if got else None
        self.limit = figure(row.limit) if row.limit else None
        self.extra = [(k, figure(k)) for k in row.extra]
        got = [f for f in self.peers.values() if f is not None]
        self.best_peer = max(got) if got else None
        self.vs_peer = self.plexo / self.best_peer if self.plexo and self.best_peer else None
        self.vs_limit = self.plexo / self.limit if self.plexo and self.limit else None
        kind, factor = row.target
        value = self.vs_peer if kind == "peer" else self.vs_limit
        self.target_text = ">={:g}x {}".format(factor, "best peer" if kind == "peer" else "limit")
        self.met = None if value is None else value >= factor

    def verdict(self):
        return "-" if self.met is None else ("met" if self.met else "SHORT")


HEADER = ["workload", "", "unit", PLEXO] + list(PEER_COLUMNS) + [LIMIT, "Plexo/peer", "Plexo/limit",
                                                                  "target", ""]


def table_lines(rows):
    body = []
    for rr in rows:
        r = rr.row
        body.append([r.wid, r.label, r.unit, fmt(rr.plexo)] + [fmt(rr.peers[c]) for c in PEER_COLUMNS] +
                    [fmt(rr.limit), ratio_text(rr.vs_peer), ratio_text(rr.vs_limit), rr.target_text,
                     rr.verdict()])
    widths = [max(len(line[i]) for line in [HEADER] + body) for i in range(len(HEADER))]
    left = {0, 1, 2, 12}

    def line(cells):
        return "  ".join(c.ljust(w) if i in left else c.rjust(w) for i, (c, w) in enumerate(zip(cells, widths)))

    out = [line(HEADER), "  ".join("-" * w for w in widths)]
    out += [line(b) for b in body]
    return out


def write_csv(path, rows, results):
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["workload", "label", "unit", "column", "run", "program", "figure",
                    "timed_batches", "items_per_batch", "median_seconds", "frame_crc", "frame_png",
                    "peak_rss_kib", "error"])
        for rr in rows:
            r = rr.row
            cells = [(PLEXO, r.plexo)] + [(c, k) for c in PEER_COLUMNS for k in r.peers.get(c, [])]
            if r.limit:
                cells.append((LIMIT, r.limit))
            cells += [(LIMIT, k) for k in r.extra]
            for col, key in cells:
                res = results.get(key)
                if res is None:
                    continue
                rate = res.rate()
                t = res.timed()
                med = sorted(s for _, s in t)[len(t) // 2] if t else None
                w.writerow([r.wid, r.label, r.unit, col, key, res.spec.label,
                            "" if rate is None else "%.6g" % (rate / r.scale), len(t),
                            t[0][0] if t else "", "" if med is None else "%.6f" % med,
                            res.final_crc() or "", res.frame_png or "", res.peak_rss_kib or "",
                            res.error or ""])


def write_json(path, rows, results, extra):
    doc = dict(extra)
    doc["rows"] = []
    for rr in rows:
        r = rr.row
        doc["rows"].append({
            "workload": r.wid, "label": r.label, "unit": r.unit,
            "plexo": {"run": r.plexo, "figure": rr.plexo},
            "peers": {c: {"best": rr.peers[c], "variants": dict(rr.variants[c])}
                      for c in PEER_COLUMNS if rr.variants[c]},
            "limit": {"run": r.limit, "figure": rr.limit} if r.limit else None,
            "references": dict(rr.extra),
            "plexo_over_best_peer": rr.vs_peer, "plexo_over_limit": rr.vs_limit,
            "target": rr.target_text, "met": rr.met, "errors": rr.errors,
        })
    doc["runs"] = {}
    for key, res in results.items():
        doc["runs"][key] = {
            "program": res.spec.program, "args": res.spec.args, "label": res.spec.label,
            "status": res.status, "error": res.error, "texture_crc": res.texture,
            "batches": [{"items": i, "seconds": s} for i, s in res.batches],
            "frame_crcs": res.crcs, "frame_png": res.frame_png,
            "items_per_second": res.rate(), "peak_rss_kib": res.peak_rss_kib,
            "wall_seconds": res.wall_seconds, "notes": res.notes,
        }
    with open(path, "w") as f:
        json.dump(doc, f, indent=1, sort_keys=False)
