// What every benchmark script shares: the cases named on the command line
// (else all of them) and sizes in megabytes.

/** The keys of `cases` named as arguments, or every key. */
export const chosenCases = (cases) => (process.argv.length > 2 ? process.argv.slice(2) : Object.keys(cases));

/** Bytes as megabytes with one decimal. */
export const mb = (bytes) => (bytes / 1048576).toFixed(1);
