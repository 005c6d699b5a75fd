"""Calls as a typed program makes them, for mypy --strict against the package's stubs."""

import pandas

import sotoskop
import sotoskop.dask


def operators(paths: list[str], texts: list[str]) -> dict[str, int]:
    registry = sotoskop.Registry(paths)
    counts: dict[str, int] = {}
    for answer in registry.lookup_many(texts):
        counts[answer.operator_name] = counts.get(answer.operator_name, 0) + 1
    first: sotoskop.Answer = registry.lookup(texts[0])
    every: list[sotoskop.Answer] = registry.lookup_all(texts[0])
    fields: dict[str, str] = first.as_dict()
    columns: tuple[str, ...] = registry.columns
    del every, fields, columns
    return counts


def frame(texts: "pandas.Series[str]") -> pandas.DataFrame:
    numbers = sotoskop.Directory().lookup_many([79161234567, 9161234567.0, b"9160000000", None])
    assert all(isinstance(a.verdict, str) for a in numbers)
    return sotoskop.lookup_frame(texts, sotoskop.Directory())
