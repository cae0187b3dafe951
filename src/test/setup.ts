import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";

// Unmount what each test rendered (no test globals, so not automatic).
afterEach(cleanup);
