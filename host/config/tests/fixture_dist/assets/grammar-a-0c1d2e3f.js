export { default } from "./grammar-0a0b0c0d.js";
