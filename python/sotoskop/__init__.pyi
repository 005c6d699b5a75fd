import os
from collections.abc import Iterable
from typing import Any, SupportsIndex, Union

import pandas

# An integer of any kind (numpy's too) is read as its digits.
_Text = Union[str, bytes, SupportsIndex, float, None]
_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]

class RegistryError(Exception): ...
class RegistryWarning(UserWarning): ...

class Answer:
    """One answer, immutable; its fields are those of its source's columns."""

    verdict: str
    number: str
    operator: str
    region: str
    date: str
    site: str
    sms: str
    logo: str
    territory: str
    tax_number: str
    kind: str
    timezone: str
    operator_name: str
    def as_dict(self) -> dict[str, str]: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class Source:
    @property
    def columns(self) -> tuple[str, ...]: ...
    @property
    def rows(self) -> int: ...
    def lookup(self, text: _Text) -> Answer: ...
    def lookup_many(self, texts: Iterable[_Text]) -> list[Answer]: ...

class Directory(Source):
    def __init__(self) -> None: ...

class Registry(Source):
    def __init__(self, paths: Union[_Path, Iterable[_Path]]) -> None: ...
    @property
    def files(self) -> list[dict[str, Any]]: ...
    def lookup_all(self, text: _Text) -> list[Answer]: ...

def lookup_frame(
    texts: Union[pandas.Series[Any], pandas.Index, Iterable[_Text]],
    source: Source,
    all: bool = False,
) -> pandas.DataFrame: ...

__all__ = [
    "Answer",
    "Directory",
    "Registry",
    "RegistryError",
    "RegistryWarning",
    "Source",
    "lookup_frame",
]
