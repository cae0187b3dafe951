// The workbook reader's code-page tables ship without type declarations.
declare module "xlsx/dist/cpexcel.full.mjs" {
  export const utils: unknown;
  export const cptable: unknown;
}
