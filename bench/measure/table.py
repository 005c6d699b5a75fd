"""Prints the rows the measurements wrote as one Markdown table and, given a README, puts the
table there in place of the one between its markers."""

import sys

BEGIN = "<!-- The table below is written by scripts/bench. -->"
END = "<!-- End of the table. -->"


def table(rows):
    head = ("Measure", "Target", "Median", "")
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(4)]

    def line(cells):
        return "| " + " | ".join(c.ljust(w) for c, w in zip(cells, widths)) + " |"
    return "\n".join([line(head), "|" + "|".join("-" * (w + 2) for w in widths) + "|"] +
                     [line(r) for r in rows])


def main(rows_path, readme=None):
    with open(rows_path, encoding="utf-8") as f:
        rows = [tuple(line.rstrip("\n").split("\t")) for line in f if line.strip()]
    text = table(rows)
    print(text)
    if readme:
        with open(readme, encoding="utf-8") as f:
            old = f.read()
        start, end = old.index(BEGIN) + len(BEGIN), old.index(END)
        with open(readme, "w", encoding="utf-8") as f:
            f.write(old[:start] + "\n" + text + "\n" + old[end:])


if __name__ == "__main__":
    main(*sys.argv[1:])
