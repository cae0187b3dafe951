// The Parquet reader, a chunk of its own that the data worker imports when it
// first opens a Parquet file.
import * as reader from "hyparquet";
import { compressors } from "hyparquet-compressors";

export const loadParquet = async () => ({ reader, compressors });
