export * from "./storage";
export * from "./appearance";
export { setAppearance, useAppearance } from "./useAppearance";
