import { ChevronLeft, ChevronRight } from 'lucide-react';
import { pageButtons, pageCount, showingText } from './pages';
import './transactions.css';

export interface PaginationProps {
  page: number;
  pageSize: number;
  total: number;
  onPage: (page: number) => void;
}

/** "Showing a–b of total" and the page buttons; nothing for a single page. */
export function Pagination({ page, pageSize, total, onPage }: PaginationProps) {
  const count = pageCount(total, pageSize);
  if (count < 2) return null;
  return (
    <div className="txn-pagination">
      <p className="txn-showing">{showingText(page, pageSize, total)}</p>
      <nav aria-label="Transaction pages" className="txn-pages">
        <button
          type="button"
          className="txn-page-button"
          aria-label="Previous page"
          disabled={page <= 1}
          onClick={() => {
            onPage(page - 1);
          }}
        >
          <ChevronLeft aria-hidden="true" />
        </button>
        {pageButtons(page, count).map((button, index) =>
          button === 'gap' ? (
            <span key={`gap-${String(index)}`} className="txn-page-gap" aria-hidden="true">
              ···
            </span>
          ) : (
            <button
              key={button}
              type="button"
              className="txn-page-button"
              aria-label={`Page ${String(button)}`}
              aria-current={button === page ? 'page' : undefined}
              onClick={() => {
                if (button !== page) onPage(button);
              }}
            >
              {button}
            </button>
          ),
        )}
        <button
          type="button"
          className="txn-page-button"
          aria-label="Next page"
          disabled={page >= count}
          onClick={() => {
            onPage(page + 1);
          }}
        >
          <ChevronRight aria-hidden="true" />
        </button>
      </nav>
    </div>
  );
}
