#!/usr/bin/env python3
"""Reads what `compare` gathered and prints, for each case, the project's median cost, the peer's, their ratio and the
ratio that is the goal. Costs are ns per node (per equation, per unit text) at 100,000 nodes, or the growth of the cost
per node from 10,000 to 100,000 nodes. A structural edit's whole cost, at each size, goes against one Boost.Graph sort of
a chain of as many nodes.

    ratios.py <folder>    the folder holds ours.<round>.json from the benchmark and <peer>.<round>.txt

Exit status 1 when a ratio misses its goal."""
import glob
import json
import re
import statistics
import sys

out = sys.argv[1]

ours = {}

def rows(path):
    """The benchmark's rows; none from a run whose filter matched no case, as with a benchmark older than a case."""
    try:
        return json.load(open(path))["benchmarks"]
    except (ValueError, KeyError):
        return []


for path in glob.glob(f"{out}/ours.*.json"):
    for row in rows(path):
        # A case that runs a fixed number of edits carries it in its name.
        name = re.sub(r"/iterations:\d+$", "", row["name"])
        if "items_per_second" in row:
            ours.setdefault(name, []).append(1e9 / row["items_per_second"])
        if "bytes_per_node" in row:
            ours.setdefault(f"{name}.bytes_per_node", []).append(row["bytes_per_node"])

peers = {}
sorts = {}
for path in glob.glob(f"{out}/*.txt"):
    for line in open(path):
        match = re.match(r"(\S+) N=(\d+) (.*)", line)
        if not match:
            continue
        figures = dict(re.findall(r"(\w+)=([\d.]+)", match[3]))
        if match[2] in ("1", "50000", "100000"):
            for key, value in figures.items():
                peers.setdefault(f"{match[1]}.{key}", []).append(float(value))
        # Per node, and a chain of n steps has 2n nodes.
        if match[1] == "bgl":
            nodes = 2 * int(match[2])
            sorts.setdefault(nodes, []).append(float(figures["sort"]) * nodes)


def our(name):
    return statistics.median(ours[name]) if name in ours else float("nan")


def peer(name):
    return statistics.median(peers[name]) if name in peers else float("nan")


def sort(nodes):
    return statistics.median(sorts[nodes]) if nodes in sorts else float("nan")


# Case, our figure, the peer that a host would use instead, its figure, the goal as a ratio of ours to it.
cases = [
    ("Build", our("Build/100000"), "OCAF build", peer("ocaf-explicit.build"), 0.5),
    ("Build: bytes per node", our("Build/100000.bytes_per_node"), "OCAF bytes", peer("ocaf-explicit.bytes"), 0.4),
    ("DeriveOrder", our("DeriveOrder/100000"), "OCAF iterate (sort only)", peer("ocaf-explicit.iterateOnly"), 0.3),
    ("DeriveOrder", our("DeriveOrder/100000"), "Boost.Graph sort", peer("bgl.sort"), 2.0),
    ("DeriveOrderAfresh", our("DeriveOrderAfresh/100000"), "Boost.Graph sort", peer("bgl.sort"), None),
    ("ComputeAll", our("ComputeAll/100000"), "OCAF recompute", peer("ocaf-explicit.recompute"), 0.15),
    ("ComputeAll", our("ComputeAll/100000"), "oneTBB flow graph", peer("tbb.recompute"), 3.0),
    ("Save", our("Save/100000"), "cereal save", peer("ser.save"), 0.5),
    ("Load", our("Load/100000"), "cereal load", peer("ser.load"), 0.8),
    ("Save", our("Save/100000"), "OCAF save", peer("ocaf-explicit.save"), 0.15),
    ("Load", our("Load/100000"), "OCAF load", peer("ocaf-explicit.load"), 0.3),
    ("Parse", our("Parse"), "muParser SetExpr+Eval", peer("expr.muParseEval"), 0.5),
    ("Evaluate", our("Evaluate"), "muParser Eval", peer("expr.muEval"), 0.8),
    ("ParseUnit", our("ParseUnit"), "UDUNITS parse", peer("expr.utParseCompound"), 0.4),
]
growth = ["Build", "DeriveOrder", "DeriveOrderHub", "DeriveOrderLadder", "ComputeAll", "ComputeAllHub",
          "ComputeAllLadder", "FindCycle", "Save", "Load", "Close"]
# A structural edit and then `ComputeMinimum`, against the sort of as many nodes. The goals hold at 1,000,000 nodes.
edits = [
    ("ChainAddNode", 0.5),
    ("ChainAddNodeInScope", 0.1),
    ("EquationsAddParameter", 2.0),
    ("EquationsAddParameterInScope", 0.1),
    ("EquationsChangeEquation", 2.0),
    ("EquationsChangeEquationInScope", 0.1),
    ("EquationsEditValue", None),
]
edit_sizes = [10000, 100000, 1000000]
largest = edit_sizes[-1]

short = 0
print(f"{'case':24} {'ours':>9} {'peer':>9} {'ratio':>6} {'goal':>6}  peer")
for name, mine, other, theirs, goal in cases:
    ratio = mine / theirs
    ok = goal is None or ratio <= goal
    short += not ok
    shown = "-" if goal is None else f"{goal:.2f}"
    print(f"{name:24} {mine:9.1f} {theirs:9.1f} {ratio:6.2f} {shown:>6}  {other}{'' if ok else '   <- short'}")
print()
print("cost per node at 100,000 against 10,000 nodes (goal 1.5 at most; a small edit's whole cost: 1.5)")
for name in growth:
    ratio = our(f"{name}/100000") / our(f"{name}/10000")
    ok = ratio <= 1.5
    short += not ok
    print(f"{name:24} {ratio:6.2f}{'' if ok else '   <- short'}")
# A small edit: the whole cost, not the cost per node, should not grow with the model.
ratio = our("ComputeMinimum/100000") * 100000 / (our("ComputeMinimum/10000") * 10000)
short += ratio > 1.5
print(f"{'ComputeMinimum (whole)':24} {ratio:6.2f}{'' if ratio <= 1.5 else '   <- short'}")



def edit_row(label, costs, goal):
    """The whole cost in ms and the ratio to the sort at each size; the goal holds at the largest."""
    global short
    cells = "".join(f" {cost / 1e6:10.4g} {cost / sort(size):6.2f}" for size, cost in zip(edit_sizes, costs))
    ok = goal is None or costs[-1] / sort(largest) <= goal
    short += not ok
    shown = "-" if goal is None else f"{goal:.2f}"
    print(f"{label:32}{cells} {shown:>6}{'' if ok else '   <- short'}")


print()
print("one edit and ComputeMinimum, its whole cost in ms, and the ratio to one Boost.Graph sort of as many nodes")
print(f"{'case':32}" + "".join(f" {size:>10,} {'ratio':>6}" for size in edit_sizes) + f" {'goal':>6}")
print(f"{'Boost.Graph sort':32}" + "".join(f" {sort(size) / 1e6:10.4g} {'':6}" for size in edit_sizes))
edit_row("ComputeMinimum (a value, chain)", [our(f"ComputeMinimum/{size}") * size for size in edit_sizes], None)
for name, goal in edits:
    edit_row(name, [our(f"{name}/{size}") for size in edit_sizes], goal)
memory = our(f"EquationsClose/{largest}.bytes_per_node")
short += not memory <= 1500
print(f"{'Equations: bytes per node':32} {memory:10.0f} at {largest:,} nodes, goal 1,500"
      f"{'' if memory <= 1500 else '   <- short'}")
print(f"\n{short} short")
sys.exit(1 if short else 0)
