// The root of the web interface; the screens mount below it.
export default function App() {
  return (
    <main className="app-root">
      <h1>Quellstone</h1>
    </main>
  );
}
