import react from "@vitejs/plugin-react";
import { defineConfig } from "vite";

// The host serves dist/ from inside the program at app://localhost/; its
// security policy has no 'unsafe-eval' and allows the page's one inline
// script by hash, so that script must reach dist/index.html untouched.
export default defineConfig({
  base: "/",
  plugins: [react()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    // Fonts and pictures stay files of their own, served like every other.
    assetsInlineLimit: 0,
    // One style sheet for the whole interface, lazily loaded parts included.
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    sourcemap: false,
    // Engines loaded on first use (PDF, colouring) are large by nature.
    chunkSizeWarningLimit: 4096,
    rolldownOptions: {
      output: {
        // The React runtime is a chunk of its own that the page preloads;
        // every dynamically imported module stays a chunk of its own.
        codeSplitting: {
          groups: [
            {
              name: "runtime",
              test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/,
            },
          ],
        },
      },
    },
  },
  worker: { format: "es" },
});
