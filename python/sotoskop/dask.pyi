from collections.abc import Iterable
from typing import Any, Optional, Union

import dask.dataframe

from . import Source, _Path

def lookup(
    texts: dask.dataframe.Series,
    registry: Optional[Union[_Path, Iterable[_Path]]] = None,
    *,
    source: Optional[Source] = None,
) -> dask.dataframe.DataFrame: ...

__all__ = ["lookup"]
